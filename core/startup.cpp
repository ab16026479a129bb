#include "core/startup.h"

#include "controls/crystal_painting.h"
#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "core/resources.h"
#include "platform/process.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace fixtally {

namespace {

void exit_cleanup()
{
    free_update_progress_bar();
    reset_globals();
}

}  // namespace

QString with_trailing_separator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void write_skin_files()
{
    // The skin kit's library has no counterpart here; only the skin data is written. Results
    // are ignored: a failed write leaves whatever file was there.
    QFile carried(QStringLiteral(":/skin/skinh.she"));
    if (!carried.open(QIODevice::ReadOnly))
        return;
    QFile out(QDir::current().filePath(QStringLiteral("skinh.she")));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(carried.readAll());
}

int startup_open_login()
{
    current_user_rights = -1;
    program_folder = with_trailing_separator(platform::program_file_folder());
    auto* login = new LoginWindow;
    login->show();
    return 0;
}

int run_program(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    // The one progress bar object lives from here to the exit clean-up.
    create_update_progress_bar();
    qAddPostRoutine(exit_cleanup);
    ctrlkit_module_init();
    init_resources();
    write_skin_files();
    startup_open_login();
    app.exec();
    return 0;
}

}  // namespace fixtally
