/*
 * Records whether XDG_CONFIG_HOME was set and its value before pointing it at `folder`, so the
 * destructor restores it or unsets it.
 */
#include "support/config_home.h"

#include <QFile>
#include <QtGlobal>

namespace fixtally::test {

ConfigHome::ConfigHome(const QString& folder)
    : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

ConfigHome::~ConfigHome()
{
    if (had_)
        qputenv("XDG_CONFIG_HOME", old_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace fixtally::test
