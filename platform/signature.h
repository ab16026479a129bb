#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// True when `signature` (64 bytes) is a detached Ed25519 signature of the whole file made with
// the secret key of `public_key` (32 bytes).
bool verify_file_signature(const QString& file, const QByteArray& signature,
                           const QByteArray& public_key);

}  // namespace platform
