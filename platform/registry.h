#pragma once
#include <QString>
#include <QtGlobal>

namespace platform {

// The machine-wide value store: one small key-value file, "registry.ini", in
// $XDG_CONFIG_HOME/fixtally (or ~/.config/fixtally). A missing value reads as 0 / empty.
qint64 read_registry_number(const QString& name);
bool write_registry_number(const QString& name, qint64 value);
QString read_registry_text(const QString& name);
bool write_registry_text(const QString& name, const QString& value);

}  // namespace platform
