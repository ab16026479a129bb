#pragma once
#include <QString>

namespace platform {

// Makes `path` an empty file readable and writable by its owner alone, unless something
// already stands there; the files written in place later keep these permissions. False when
// it could not be made.
bool create_owner_only_file(const QString& path);

// Replaces `path` by a new file holding `bytes`: written under a temporary name in the same
// folder and renamed over it, so a reader never sees half a file and a symbolic link at `path`
// is replaced, not followed.
bool replace_file(const QString& path, const QByteArray& bytes);

}  // namespace platform
