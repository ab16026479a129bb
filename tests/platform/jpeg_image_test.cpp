/*
 * Tests decode_jpeg by encoding pictures with Qt's own JPEG writer, then checking the decoded
 * size, pixel format and sampled colours. Colour input comes back as RGB888 and grey input as
 * Grayscale8. Malformed bytes, and progressive files from progressive_jpeg_with_scans with more
 * scans than max_jpeg_scans allows, come back as a null image.
 */
#include "platform/jpeg_image.h"
#include "support/jpeg_scans.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstdlib>

using fixtally::test::progressive_jpeg_with_scans;
using platform::decode_jpeg;

namespace {

// Encodes at quality 95 into memory. A failed save marks the test failed, but the bytes are still
// returned, so the caller then decodes whatever was written.
QByteArray as_jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 95));
    return bytes;
}

// JPEG is lossy: colours come back close, not equal.
void expect_close(QColor actual, QColor expected)
{
    // Each channel is checked on its own with a tolerance of 12, so one channel far off fails even
    // when the others match.
    EXPECT_LE(std::abs(actual.red() - expected.red()), 12);
    EXPECT_LE(std::abs(actual.green() - expected.green()), 12);
    EXPECT_LE(std::abs(actual.blue() - expected.blue()), 12);
}

TEST(JpegImage, ColourPictureDecodesToItsSizeAndColours)
{
    // Odd sizes catch row padding mistakes.
    QImage picture(37, 21, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    // Columns 24 to 36 turn blue, leaving a red block 24 columns wide and a blue one 13 wide. The
    // samples at (5,10) and (33,18) lie well inside each block, away from the seam where the two
    // colours meet.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 24; x < picture.width(); ++x) picture.setPixelColor(x, y, QColor(20, 60, 220));

    const QImage decoded = decode_jpeg(as_jpeg(picture));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), picture.size());
    EXPECT_EQ(decoded.format(), QImage::Format_RGB888);
    expect_close(decoded.pixelColor(5, 10), QColor(200, 30, 40));
    expect_close(decoded.pixelColor(33, 18), QColor(20, 60, 220));
}

TEST(JpegImage, GreyPictureDecodesAsGreyscale)
{
    QImage picture(19, 13, QImage::Format_Grayscale8);
    picture.fill(QColor(90, 90, 90));
    const QImage decoded = decode_jpeg(as_jpeg(picture));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), picture.size());
    EXPECT_EQ(decoded.format(), QImage::Format_Grayscale8);
    expect_close(decoded.pixelColor(18, 12), QColor(90, 90, 90));
}

TEST(JpegImage, BytesThatAreNoJpegGiveANullImage)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray broken_header = as_jpeg(picture);
    broken_header.truncate(20);  // start-of-image marker, then the header breaks off
    QByteArray bad_markers = as_jpeg(picture);
    // Forty bytes right after the first two are overwritten with 0x01. The length stays the same,
    // but the marker structure that follows the start breaks.
    bad_markers.replace(2, 40, QByteArray(40, '\x01'));

    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a jpeg at all"),
                                    QByteArray("\xFF\xD8\xFF\xFF\xFF"), broken_header, bad_markers})
        EXPECT_TRUE(decode_jpeg(bytes).isNull()) << bytes.toHex().toStdString();
}

TEST(JpegImage, ScansBeyondTheLimitAreRefused)
{
    // The DC scan counts as one: `max_jpeg_scans - 1` empty scans make exactly the limit.
    const QImage at_limit = decode_jpeg(progressive_jpeg_with_scans(platform::max_jpeg_scans - 1));
    ASSERT_FALSE(at_limit.isNull());
    EXPECT_EQ(at_limit.size(), QSize(8, 8));
    EXPECT_EQ(at_limit.format(), QImage::Format_Grayscale8);

    // One more empty scan than in the case above puts the DC scan plus max_jpeg_scans empty scans
    // one past the limit.
    EXPECT_TRUE(decode_jpeg(progressive_jpeg_with_scans(platform::max_jpeg_scans)).isNull());
    // About 330 KB of empty scans: the decoder gives up at the limit instead of reading them all.
    EXPECT_TRUE(decode_jpeg(progressive_jpeg_with_scans(30000)).isNull());
}

TEST(JpegImage, ProgressivePictureOfAnEncoderDecodes)
{
    QImage picture(40, 24, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    // Progressive mode makes the writer spread the picture over several scans. The scan counting
    // then runs on a real encoder's output and must let it through.
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(picture));
    const QImage decoded = decode_jpeg(bytes);
    ASSERT_FALSE(decoded.isNull());
    expect_close(decoded.pixelColor(20, 12), QColor(30, 160, 90));
}

}  // namespace
