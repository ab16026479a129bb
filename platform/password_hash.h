#pragma once
#include <QString>
#include <cstddef>

namespace platform {

// Argon2id hash in libsodium's string form; empty on failure. The hash carries its own cost,
// so verifying a stored hash never depends on the cost set now.
QString hash_password(const QString& password);

// The work of one hash: libsodium's opslimit and memlimit.
struct PasswordHashCost {
    unsigned long long operations = 0;
    std::size_t memory = 0;
    bool operator==(const PasswordHashCost&) const = default;
};
// The cost the program hashes with: libsodium's interactive limits.
PasswordHashCost program_password_hash_cost();
// Tests hash at libsodium's minimum (a sign-in would otherwise cost each test a second); the
// program never calls this.
void set_password_hash_cost(const PasswordHashCost& cost);
bool verify_password(const QString& stored_hash, const QString& password);

// A fresh random token (hex) and its one-way digest, for remember-me marks.
QString random_token();
QString token_digest(const QString& token);

}  // namespace platform
