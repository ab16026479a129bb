#include "platform/process.h"

#include "platform/test_script.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace platform {

QString program_file_folder()
{
    if (TestScript* script = test_script(); script && !script->program_folder.isEmpty())
        return QDir::cleanPath(script->program_folder);
    return QCoreApplication::applicationDirPath();
}

void end_process(int exit_code)
{
    if (TestScript* script = test_script()) {
        script->ended_with = exit_code;
        return;
    }
    std::exit(exit_code);
}

qint64 current_window_handle()
{
    return qint64(::getpid());
}

namespace {

// The program file a process runs, as the kernel names it; empty when the process is gone or
// not ours to look at. A program file replaced while running keeps its old name.
QByteArray program_file_of(const QByteArray& process)
{
    char target[4096];
    const ssize_t size = ::readlink("/proc/" + process + "/exe", target, sizeof target);
    if (size <= 0 || size == ssize_t(sizeof target))
        return {};
    QByteArray name(target, qsizetype(size));
    const QByteArray replaced = " (deleted)";
    if (name.endsWith(replaced))
        name.chop(replaced.size());
    return name;
}

}  // namespace

bool window_handle_alive(qint64 handle)
{
    if (handle <= 0 || handle > std::numeric_limits<pid_t>::max())
        return false;
    // A live process counts only when it runs this very program: after a reboot, or once the
    // id was handed to another program, the stored id belongs to no window of ours.
    const QByteArray program = program_file_of(QByteArray::number(handle));
    return !program.isEmpty() && program == program_file_of("self");
}

bool open_url(const QString& url)
{
    if (TestScript* script = test_script()) {
        script->opened_urls << url;
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

bool start_program(const QString& path, const QStringList& arguments)
{
    if (TestScript* script = test_script()) {
        script->opened_urls << path;
        return true;
    }
    return QProcess::startDetached(path, arguments);
}

}  // namespace platform
