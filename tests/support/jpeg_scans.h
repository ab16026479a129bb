#pragma once
#include <QByteArray>

namespace fixtally::test {

// A progressive 8x8 grey JPEG written byte by byte: its DC scan, then `ac_scans` scans that
// carry nothing (one end-of-band each). Every scan is 11 bytes, so a few hundred kilobytes make
// tens of thousands of scans: the shape of a "scan bomb".
inline QByteArray progressive_jpeg_with_scans(int ac_scans)
{
    QByteArray bytes("\xFF\xD8", 2);  // start of image
    // One quantisation table of ones.
    bytes.append("\xFF\xDB\x00\x43\x00", 5).append(QByteArray(64, '\x01'));
    // Progressive frame: 8 bits, 8x8, one component (id 1, 1x1 sampling, table 0).
    bytes.append("\xFF\xC2\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    // A DC and an AC table of one 1-bit code each, for the symbol 0 (DC: no difference;
    // AC: end of band).
    bytes.append("\xFF\xC4\x00\x26", 4);
    for (const char table : {'\x00', '\x10'})
        bytes.append(table).append('\x01').append(QByteArray(15, '\x00')).append('\x00');
    // The DC scan, then the empty AC scans; each holds the one code bit padded with ones.
    bytes.append("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00\x7F", 11);
    const QByteArray empty_scan("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00\x7F", 11);
    for (int i = 0; i < ac_scans; ++i) bytes.append(empty_scan);
    bytes.append("\xFF\xD9", 2);  // end of image
    return bytes;
}

}  // namespace fixtally::test
