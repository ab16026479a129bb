#include "platform/password_hash.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace platform {
namespace {

// The tests hash cheaply (see the test main); the program must still hash at the interactive
// cost, and a stored hash must verify whatever the cost set now.
TEST(PasswordHashTest, TheProgramHashesAtTheInteractiveCost)
{
    const PasswordHashCost program = program_password_hash_cost();
    EXPECT_EQ(program.operations, crypto_pwhash_OPSLIMIT_INTERACTIVE);
    EXPECT_EQ(program.memory, std::size_t(crypto_pwhash_MEMLIMIT_INTERACTIVE));

    const PasswordHashCost test_cost{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    set_password_hash_cost(program);
    const QString stored = hash_password(QStringLiteral("店长的密码"));
    set_password_hash_cost(test_cost);

    // libsodium writes the cost into the hash: 64 MiB (m in KiB) and two passes.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")))
        << stored.toStdString();
    EXPECT_TRUE(verify_password(stored, QStringLiteral("店长的密码")));
    EXPECT_FALSE(verify_password(stored, QStringLiteral("店长的密码 ")));

    const QString cheap = hash_password(QStringLiteral("店长的密码"));
    EXPECT_FALSE(cheap.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")));
    EXPECT_TRUE(verify_password(cheap, QStringLiteral("店长的密码")));
    EXPECT_FALSE(verify_password(QString(), QString()));
}

}  // namespace
}  // namespace platform
