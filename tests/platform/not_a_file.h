#pragma once
#include <QString>

#include <functional>
#include <ostream>
#include <vector>

namespace fixtally::test {

// Something that is not a regular file, standing at the name of a settings file: a pipe, a
// device, a socket or a folder, or a symbolic link to one.
struct NotAFile {
    const char* case_name;
    // Makes it at `path`; what a link leads to is made in `folder`. False when this machine does
    // not let this account make it (the test is then skipped).
    bool (*make)(const QString& path, const QString& folder);
};

void PrintTo(const NotAFile& value, std::ostream* out);

std::vector<NotAFile> not_a_file_cases();

// Expects the settings file at `path` to be neither waited on, read nor replaced: `read` gives
// the empty text, `write` says it failed, and what stands at `path` is left exactly as it was.
// Each call has a bounded time: one still waiting then (in a pipe's open) is freed through the
// pipe's write end and counts as a failure, so that the test never hangs.
void expect_left_alone(const QString& path, const std::function<QString()>& read,
                       const std::function<bool()>& write);

}  // namespace fixtally::test
