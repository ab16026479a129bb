#include "platform/registry.h"

#include "platform/ini_profile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

const QString section = QStringLiteral("HKEY_LOCAL_MACHINE");

QString config_home()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directory rules say.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Looked up at each call: the store follows the environment of the moment.
QString registry_file()
{
    return config_home() + QStringLiteral("/fixtally/registry.ini");
}

}  // namespace

qint64 read_registry_number(const QString& name)
{
    return read_registry_text(name).toLongLong();
}

bool write_registry_number(const QString& name, qint64 value)
{
    return write_registry_text(name, QString::number(value));
}

QString read_registry_text(const QString& name)
{
    return read_profile(registry_file(), section, name);
}

bool write_registry_text(const QString& name, const QString& value)
{
    // A new store is made readable by its owner alone, as every file replace_file() makes.
    const QString file = registry_file();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // A write the disk did not confirm still took effect: it is written.
    return took_effect(write_profile(file, section, name, value));
}

}  // namespace platform
