#pragma once
#include <QByteArray>
#include <QString>

namespace fixtally::test {

// Points XDG_CONFIG_HOME, the folder of the registry file, at `folder` while it lives, and puts
// back what stood there before, unset included.
class ConfigHome {
public:
    explicit ConfigHome(const QString& folder);
    ~ConfigHome();
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    bool had_ = false;
    QByteArray old_;
};

}  // namespace fixtally::test
