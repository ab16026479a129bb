#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {

// Folder of the program file, without a trailing separator.
QString program_file_folder();
// Ends the process at once with the given exit code.
void end_process(int exit_code);
// A "window handle" here is the process id of the program that owns the window. It is alive
// while a process of this same program file runs under that id.
qint64 current_window_handle();
bool window_handle_alive(qint64 handle);
// Opens a URL in the user's web browser, or a file with its program.
bool open_url(const QString& url);
bool start_program(const QString& path, const QStringList& arguments = {});

}  // namespace platform
