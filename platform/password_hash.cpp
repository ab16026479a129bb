/*
 * Wraps libsodium for Argon2id password hashes, random hex tokens and their unkeyed BLAKE2b
 * digests. Each call first checks sodium_ready(), and gives an empty string or false when
 * libsodium could not start.
 */
#include "platform/password_hash.h"

#include <sodium.h>

namespace platform {

namespace {

bool sodium_ready()
{
    // A function-local static, so sodium_init runs once and its failure is remembered for every
    // later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

PasswordHashCost& hash_cost()
{
    // Starts at the program's cost; set_password_hash_cost writes through this reference, so only
    // hashes made afterwards use the new cost.
    static PasswordHashCost cost = program_password_hash_cost();
    return cost;
}

}  // namespace

PasswordHashCost program_password_hash_cost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void set_password_hash_cost(const PasswordHashCost& cost)
{
    hash_cost() = cost;
}

QString hash_password(const QString& password)
{
    if (!sodium_ready())
        return {};
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), hash_cost().operations,
                          hash_cost().memory) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verify_password(const QString& stored_hash, const QString& password)
{
    if (!sodium_ready() || stored_hash.isEmpty())
        return false;
    const QByteArray hash = stored_hash.toLatin1();
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) ==
           0;
}

QString random_token()
{
    if (!sodium_ready())
        return {};
    unsigned char bytes[32];
    // 32 random bytes become 64 hex characters.
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

QString token_digest(const QString& token)
{
    if (!sodium_ready() || token.isEmpty())
        return {};
    const QByteArray plain = token.toUtf8();
    unsigned char digest[crypto_generichash_BYTES];
    // No key is passed, so the same token always gives the same digest and a stored digest can be
    // looked up.
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(plain.constData()),
                       quint64(plain.size()), nullptr, 0);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

}  // namespace platform
