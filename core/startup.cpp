#include "core/startup.h"

#include "controls/crystal_painting.h"
#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/login_window.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/user_store.h"
#include "platform/font_configuration.h"
#include "platform/private_file.h"
#include "platform/process.h"
#include "platform/qt_translations.h"
#include "platform/visual_style.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixtally {

namespace {

void exit_cleanup()
{
    free_update_progress_bar();
    reset_globals();
}

// The login windows and the main window that are open now.
int program_windows_open = 0;

// The program file's folder before the application object exists, found as the application
// finds it later: the kernel's link to the running program, with every link resolved.
QString program_folder_before_application()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).path();
}

}  // namespace

void keep_running_while_open(QWidget* window)
{
    ++program_windows_open;
    QObject::connect(window, &QObject::destroyed, [] {
        if (--program_windows_open == 0)
            QCoreApplication::quit();
    });
}

void install_quit_rule()
{
    // Qt would end the run when the last visible window closes: with the main window hidden
    // in the tray, that is any message box or the about window opened from the tray menu.
    QApplication::setQuitOnLastWindowClosed(false);
}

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
    // A new file renamed into place: a link planted under that name is replaced, never
    // followed to write somewhere else.
    platform::replace_file(QDir::current().filePath(QStringLiteral("skinh.she")),
                           carried.readAll());
}

namespace {

bool set_missing_setting(const QString& key, const QString& value)
{
    return !read_setting(key).isEmpty() || write_setting(key, value);
}

// True when the store opens with its password and holds at least one administrator.
bool user_store_ready(const QString& path)
{
    UserStore store;
    if (!store.open(path, user_store_password()))
        return false;
    store.first();
    return store.search([](const UserStore& s) { return s.rights() == 1; });
}

}  // namespace

bool prepare_program_folder(const QString& folder, const QString& admin_password, QString* error)
{
    const auto fail = [error](const QString& why) {
        *error = why;
        return false;
    };
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("date")) || !dir.mkpath(QStringLiteral("img")))
        return fail(QStringLiteral("cannot create the program folder"));
    program_folder = with_trailing_separator(dir.absolutePath());

    if (!set_missing_setting(QStringLiteral("ver"), QStringLiteral("1.0")) ||
        !set_missing_setting(QStringLiteral("FileName"), QStringLiteral("默认账册.sjk")) ||
        !set_missing_setting(QStringLiteral("year"), QString::number(QDate::currentDate().year())))
        return fail(QStringLiteral("cannot write config.ini"));

    const QString ledger =
        program_folder + QStringLiteral("date/") + read_setting(QStringLiteral("FileName"));
    if (!QFile::exists(ledger) &&
        !platform::took_effect(create_empty_ledger(ledger, ledger_password())))
        return fail(QStringLiteral("cannot create the first ledger"));

    const QString users = program_folder + QStringLiteral("password.edb");
    if (!QFile::exists(users)) {
        if (admin_password.isEmpty())
            return fail(QStringLiteral("no initial password for the administrator"));
        if (!create_user_store(users, user_store_password(), QStringLiteral("admin"),
                               admin_password))
            return fail(QStringLiteral("cannot create the user store"));
    }
    // A store left by an interrupted or older preparation could lock everybody out.
    if (!user_store_ready(users))
        return fail(
            QStringLiteral("password.edb does not open or holds no administrator; move "
                           "it away and prepare the folder again"));
    return true;
}

int startup_open_login()
{
    current_user_rights = -1;
    program_folder = with_trailing_separator(platform::program_file_folder());
    auto* login = new LoginWindow;
    keep_running_while_open(login);
    login->show();
    return 0;
}

int run_program(int argc, char** argv)
{
    // The user store's key derivation is the slowest step of start-up: it starts now, on a
    // worker, and runs while the GUI starts. The login window shows without waiting for it.
    if (const QString folder = program_folder_before_application(); !folder.isEmpty()) {
        program_folder = with_trailing_separator(folder);
        open_user_store_ahead(program_folder + QStringLiteral("password.edb"),
                              user_store_password());
    }
    // The font configuration is the next slowest: Qt reads it when the login window lays out
    // its texts, and by then a worker has it loaded.
    const platform::FontConfigurationAhead fonts;
    QApplication app(argc, argv);
    install_quit_rule();
    platform::install_qt_chinese_texts(app);
    // The one progress bar object lives from here to the exit clean-up.
    create_update_progress_bar();
    qAddPostRoutine(exit_cleanup);
    ctrlkit_module_init();
    init_resources();
    platform::install_classic_look();
    write_skin_files();
    startup_open_login();
    app.exec();
    return 0;
}

}  // namespace fixtally
