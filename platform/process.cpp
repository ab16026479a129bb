#include "platform/process.h"

#include "platform/test_script.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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

bool window_handle_alive(qint64 handle)
{
    if (handle <= 0)
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it exists under another user.
    return ::kill(pid_t(handle), 0) == 0 || errno == EPERM;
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
