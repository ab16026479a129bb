/*
 * Builds a test user store in three steps. It creates the store with the first user's name and
 * password, reopens it, then writes the first row's rights and appends the other users. An empty
 * user list creates the store with a default-constructed user and deletes that row again. Any
 * failing step gives std::nullopt.
 */
#include "support/user_store_fixture.h"

#include "core/user_store.h"

namespace fixtally::test {

std::optional<QStringList> write_user_store(const QString& path,
                                            const std::vector<FixtureUser>& users,
                                            const QString& store_password)
{
    // The store is always created with one user; an empty list removes it again.
    const FixtureUser first = users.empty() ? FixtureUser{} : users.front();
    if (!create_user_store(path, store_password, first.name, first.password))
        return std::nullopt;
    UserStore store;
    if (!store.open(path, store_password))
        return std::nullopt;
    if (users.empty())
        return store.delete_rows(1, 1) && store.purge() ? std::optional(QStringList())
                                                        : std::nullopt;

    QStringList tokens;
    for (std::size_t i = 0; i < users.size(); ++i) {
        const FixtureUser& user = users[i];
        // The first user already got its name and password at creation, so only its rights are
        // written. Later users are appended with all three fields.
        const bool written = i == 0 ? store.go_to(1) && store.modify({.rights = user.rights})
                                    : store.append() && store.modify({.name = user.name,
                                                                      .password = user.password,
                                                                      .rights = user.rights});
        if (!written)
            return std::nullopt;
        // Tokens line up with users by index: for one remembered user and one not, the result is
        // {token, ""}.
        const QString token = user.remember ? store.set_remember(true) : QString();
        if (user.remember && token.isEmpty())
            return std::nullopt;
        tokens << token;
    }
    return tokens;
}

}  // namespace fixtally::test
