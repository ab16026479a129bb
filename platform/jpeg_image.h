#pragma once
#include <QByteArray>
#include <QImage>

namespace platform {

// The largest width and height a picture may declare.
constexpr unsigned max_jpeg_side = 4096;

// Decodes JPEG bytes with libjpeg; a null image when the bytes are empty, not a JPEG, or the
// picture is wider or higher than max_jpeg_side.
QImage decode_jpeg(const QByteArray& bytes);

}  // namespace platform
