#include "platform/signature.h"

#include <QFile>
#include <sodium.h>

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
    const QByteArray bytes = in.readAll();
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long long>(bytes.size()),
               reinterpret_cast<const unsigned char*>(public_key.constData())) == 0;
}

}  // namespace platform
