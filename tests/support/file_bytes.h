#pragma once
#include "platform/ini_profile.h"

#include <QByteArray>
#include <QString>

namespace fixtally::test {

// The bytes of the file at `path`, or "<missing>" when it cannot be read.
QByteArray file_bytes(const QString& path);

// Appends one comment line to the settings file at `path` so that it holds `size` bytes, what it
// held staying at its start: at the bound, the next byte a write adds does not fit. Call it under
// ASSERT_NO_FATAL_FAILURE.
void fill_settings_file_to(const QString& path, qint64 size = platform::largest_profile_file);

}  // namespace fixtally::test
