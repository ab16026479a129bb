#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fixtally::test {

struct FixtureUser {
    QString name;
    QString password;
    int rights = 1;
    bool remember = false;
};

// Writes a new user store at `path` keyed with `store_password`, holding `users` in this order
// (an empty list gives a store without users). Gives each user's remember token (the empty
// text for users without the mark), or std::nullopt when the store could not be written.
std::optional<QStringList> write_user_store(const QString& path,
                                            const std::vector<FixtureUser>& users,
                                            const QString& store_password);

}  // namespace fixtally::test
