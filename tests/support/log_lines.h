#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace fixtally::test {

// Keeps what the program logs, from any thread, while it lives; the handler that stood before
// is put back after.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList lines() const;
    // Whether a line holds every one of `parts`.
    bool has_line_with(const QStringList& parts) const;

private:
    QtMessageHandler previous_ = nullptr;
};

}  // namespace fixtally::test
