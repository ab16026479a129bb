// Lays out a new program folder: config.ini, password.edb with the first administrator,
// date/ with the first ledger, img/. The administrator's initial password comes from the
// environment variable FIXTALLY_ADMIN_PASSWORD, so that it is never part of the program.
#include "core/ledger_schema.h"
#include "core/settings.h"
#include "core/globals.h"
#include "core/user_store.h"
#include "platform/ini_profile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

namespace {

int fail(const char* message)
{
    std::fprintf(stderr, "fixtally-prepare: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return fail("usage: fixtally-prepare FOLDER (initial password in FIXTALLY_ADMIN_PASSWORD)");
    const QString admin_password = qEnvironmentVariable("FIXTALLY_ADMIN_PASSWORD");
    if (admin_password.isEmpty())
        return fail("FIXTALLY_ADMIN_PASSWORD is not set");

    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("date")) || !folder.mkpath(QStringLiteral("img")))
        return fail("cannot create the program folder");
    fixtally::program_folder = folder.absolutePath() + QLatin1Char('/');

    const QString ledger_name = QStringLiteral("默认账册.sjk");
    if (fixtally::read_setting(QStringLiteral("ver")).isEmpty())
        fixtally::write_setting(QStringLiteral("ver"), QStringLiteral("1.0"));
    if (fixtally::read_setting(QStringLiteral("FileName")).isEmpty())
        fixtally::write_setting(QStringLiteral("FileName"), ledger_name);
    if (fixtally::read_setting(QStringLiteral("year")).isEmpty())
        fixtally::write_setting(QStringLiteral("year"),
                                QString::number(QDate::currentDate().year()));

    const QString ledger = fixtally::program_folder + QStringLiteral("date/")
                           + fixtally::read_setting(QStringLiteral("FileName"));
    if (!QFile::exists(ledger)
        && !fixtally::create_empty_ledger(ledger, fixtally::ledger_password()))
        return fail("cannot create the first ledger");

    const QString users = fixtally::program_folder + QStringLiteral("password.edb");
    if (!QFile::exists(users)
        && !fixtally::create_user_store(users, fixtally::user_store_password(),
                                        QStringLiteral("admin"), admin_password))
        return fail("cannot create the user store");
    std::printf("Program folder ready: %s\n", qPrintable(fixtally::program_folder));
    return 0;
}
