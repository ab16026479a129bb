#pragma once
#include <QString>

namespace platform {

// Argon2id hash in libsodium's string form; empty on failure.
QString hash_password(const QString& password);
bool verify_password(const QString& stored_hash, const QString& password);

// A fresh random token (hex) and its one-way digest, for remember-me marks.
QString random_token();
QString token_digest(const QString& token);

}  // namespace platform
