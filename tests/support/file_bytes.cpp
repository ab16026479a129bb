/*
 * Reads a file whole, "<missing>" when unopenable, and pads a settings file with one comment line
 * to an exact size.
 */
#include "support/file_bytes.h"

#include <QFile>

#include <gtest/gtest.h>

namespace fixtally::test {

QByteArray file_bytes(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

void fill_settings_file_to(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    const qint64 left = size - file.size();
    // Three bytes hold ';' and "\r\n": 90 bytes padded to 100 gets 7 'x'.
    ASSERT_GE(left, 3);
    ASSERT_EQ(file.write(';' + QByteArray(left - 3, 'x') + "\r\n"), left);
}

}  // namespace fixtally::test
