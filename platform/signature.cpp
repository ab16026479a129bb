#include "platform/signature.h"

#include <sodium.h>
#include <QFile>

namespace platform {

bool verify_file_signature(const QString& file, const QByteArray& signature,
                           const QByteArray& public_key)
{
    if (signature.size() != crypto_sign_BYTES || public_key.size() != crypto_sign_PUBLICKEYBYTES ||
        sodium_init() < 0)
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The signature covers the whole file in one message. Mapped read-only, the file is read
    // through the page cache, so the program's own memory stays small however large it is.
    const qint64 size = in.size();
    uchar* mapped = size > 0 ? in.map(0, size) : nullptr;  // an empty file cannot be mapped
    if (size > 0 && !mapped)
        return false;
    static const unsigned char empty = 0;
    const bool valid = crypto_sign_verify_detached(
                           reinterpret_cast<const unsigned char*>(signature.constData()),
                           mapped ? mapped : &empty, static_cast<unsigned long long>(size),
                           reinterpret_cast<const unsigned char*>(public_key.constData())) == 0;
    if (mapped)
        in.unmap(mapped);
    return valid;
}

}  // namespace platform
