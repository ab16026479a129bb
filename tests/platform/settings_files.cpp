/*
 * Builds the tables and checks for tests that run each settings file against something at its name
 * that is not a regular file. Each SettingsFile pairs a write and a read through the platform's
 * ini or registry calls with the value written, and each NotAFile case makes a pipe, folder,
 * device, socket or a link to one. expect_left_alone needs that node to exist first: it records it
 * with lstat, runs the read and then the write on detached threads with bounded waits, and
 * compares the node afterwards.
 */
#include "settings_files.h"

#include "platform/ini_profile.h"
#include "platform/private_file.h"
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace fixtally::test {

namespace {

// The file system's encoding of the name, as the system calls below take it.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// The unused second parameter gives every maker the signature that NotAFile::make holds, so each
// can stand in the same table.
bool make_pipe(const QString& path, const QString&)
{
    return ::mkfifo(native(path).constData(), 0600) == 0;
}

bool make_folder(const QString& path, const QString&)
{
    return ::mkdir(native(path).constData(), 0700) == 0;
}

// A node of the null device: root alone may make one, and only where devices are allowed.
bool make_device(const QString& path, const QString&)
{
    return ::mknod(native(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool make_socket(const QString& path, const QString&)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = native(path);
    // The address is zeroed, so a name shorter than sun_path stays terminated after the copy; a
    // name that leaves no room for that zero returns false instead.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Binding is what puts the socket's node on disk; closing the descriptor afterwards leaves
    // that node at `path`.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool link_to(const QString& target, const QString& path)
{
    return ::symlink(native(target).constData(), native(path).constData()) == 0;
}

// A link at `path` to what `make` makes in `folder`.
template <bool (*make)(const QString&, const QString&)>
bool make_link_to(const QString& path, const QString& folder)
{
    // The target is made first and the link only when it was made, so a false from `make` never
    // leaves a dangling link.
    const QString target = QDir(folder).filePath(QStringLiteral("elsewhere"));
    return make(target, folder) && link_to(target, path);
}

bool make_link_to_null_device(const QString& path, const QString&)
{
    // Needs no privilege, unlike make_device, because the device node already exists.
    return link_to(QStringLiteral("/dev/null"), path);
}

// What stands at a name, seen without following a link.
struct Entry {
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    off_t size = 0;
    // For example, 2 s and 5 ns give 2000000005.
    qint64 modified_ns = 0;
    QString link_target;
    // The defaulted comparison takes every field, so any change of node, owner, size, time or link
    // target makes the entries differ.
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& value, std::ostream* out)
{
    *out << "mode " << std::oct << value.mode << std::dec << ", inode " << value.inode
         << ", owner " << value.owner << ":" << value.group << ", " << value.size
         << " bytes, modified " << value.modified_ns << ", link to \""
         << value.link_target.toStdString() << '"';
}

Entry entry_at(const QString& path)
{
    struct stat entry {};
    // When nothing stands at `path`, every field stays zero; expect_left_alone checks for a mode
    // of 0.
    if (::lstat(native(path).constData(), &entry) != 0)
        return {};
    return {entry.st_mode,
            entry.st_dev,
            entry.st_ino,
            entry.st_uid,
            entry.st_gid,
            entry.st_size,
            qint64(entry.st_mtim.tv_sec) * 1000000000 + entry.st_mtim.tv_nsec,
            QFile::symLinkTarget(path)};
}

constexpr std::chrono::seconds call_time_limit(20);

// Runs `call` on a thread of its own and waits a bounded time for it. A call still waiting is
// stuck in the open of a pipe at `path`: opening and closing the pipe's write end gives it an end
// of file so that it returns. Nothing when it did not answer in time.
template <typename Result>
std::optional<Result> answer_in_time(const QString& path, const std::function<Result()>& call)
{
    // Shared with the thread, which outlives this function when nothing frees it.
    auto answer = std::make_shared<std::promise<Result>>();
    std::future<Result> answered = answer->get_future();
    // Detached, so a call that never returns does not block the test from ending; the shared
    // promise keeps the thread's result alive.
    std::thread([answer, call] { answer->set_value(call()); }).detach();
    if (answered.wait_for(call_time_limit) == std::future_status::ready)
        return answered.get();
    // Up to 100 rounds of 100 ms: a nonblocking write open of a pipe fails while no reader has it
    // open, so it is retried until the stuck call has reached its open.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(native(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        if (answered.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready)
            break;
    }
    // Even a call freed this way counts as not answering.
    return std::nullopt;
}

}  // namespace

bool write_ini_key(const QString& path)
{
    return platform::took_effect(platform::write_profile(
        path, QStringLiteral("config"), QStringLiteral("FileName"), QStringLiteral("2013年帐册.sjk")));
}

QString read_ini_key(const QString& path)
{
    return platform::read_profile(path, QStringLiteral("config"), QStringLiteral("FileName"));
}

bool write_registry_value(const QString&)
{
    // The path is ignored; the registry calls find their own file through XDG_CONFIG_HOME.
    return platform::write_registry_text(QStringLiteral("Fixtally"), QStringLiteral("4242"));
}

QString read_registry_value(const QString&)
{
    return platform::read_registry_text(QStringLiteral("Fixtally"));
}

void PrintTo(const SettingsFile& value, std::ostream* out)
{
    *out << value.case_name;
}

std::vector<SettingsFile> settings_files()
{
    return {
        {"ConfigIni", "config.ini", write_ini_key, read_ini_key, "2013年帐册.sjk"},
        {"RegistryIni", "fixtally/registry.ini", write_registry_value, read_registry_value,
         "4242"},
    };
}

QString SettingsFolder::path_of(const SettingsFile& file) const
{
    // A path such as "fixtally/registry.ini" needs its folder "fixtally" inside the test's folder
    // before anything can be made at that name.
    const QString path = file_path(QString::fromUtf8(file.path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

void PrintTo(const NotAFile& value, std::ostream* out)
{
    *out << value.case_name;
}

std::vector<NotAFile> not_a_file_cases()
{
    return {
        {"Pipe", make_pipe},
        {"LinkToPipe", make_link_to<make_pipe>},
        {"Folder", make_folder},
        {"LinkToFolder", make_link_to<make_folder>},
        {"Device", make_device},
        {"LinkToDevice", make_link_to_null_device},
        {"Socket", make_socket},
        {"LinkToSocket", make_link_to<make_socket>},
    };
}

void expect_left_alone(const SettingsFile& file, const QString& path)
{
    const Entry before = entry_at(path);
    ASSERT_NE(before.mode, mode_t(0)) << "nothing stands at " << path.toStdString();

    // Copies: a call that never answers keeps its thread, and what it reads, alive.
    const std::function<QString()> read = [file, path] { return file.read(path); };
    const std::function<bool()> write = [file, path] { return file.write(path); };
    // Each call gets its own time limit, so a read that gets stuck still leaves the write to be
    // checked.
    const std::optional<QString> value = answer_in_time(path, read);
    ASSERT_TRUE(value) << "the read was still waiting after " << call_time_limit.count() << " s";
    EXPECT_EQ(value->toStdString(), "");

    const std::optional<bool> written = answer_in_time(path, write);
    ASSERT_TRUE(written) << "the write was still waiting after " << call_time_limit.count()
                         << " s";
    EXPECT_FALSE(*written);
    // Besides the failed write, the whole lstat record must be unchanged, which also catches a
    // replacement of the node by rename.
    EXPECT_EQ(entry_at(path), before);
}

}  // namespace fixtally::test
