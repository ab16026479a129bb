#pragma once
#include <QByteArray>
#include <QImage>

namespace platform {

// The largest width and height a picture may declare.
constexpr unsigned max_jpeg_side = 4096;
// The most scans a picture may have. Encoders write about ten for a progressive picture; a file
// of thousands of empty scans keeps the decoder busy for minutes.
constexpr int max_jpeg_scans = 100;

// Decodes JPEG bytes with libjpeg; a null image when the bytes are empty, not a JPEG, the
// picture is wider or higher than max_jpeg_side, or it has more than max_jpeg_scans scans.
// Safe to call on any thread.
QImage decode_jpeg(const QByteArray& bytes);

}  // namespace platform
