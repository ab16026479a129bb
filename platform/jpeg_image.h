#pragma once
#include <QByteArray>
#include <QImage>

namespace platform {

// Decodes JPEG bytes with libjpeg; a null image when the bytes are empty or not a JPEG.
QImage decode_jpeg(const QByteArray& bytes);

}  // namespace platform
