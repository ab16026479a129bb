// Lays out a new program folder: config.ini, password.edb with the first administrator,
// date/ with the first ledger, img/. The administrator's initial password comes from the
// environment variable FIXTALLY_ADMIN_PASSWORD, so that it is never part of the program.
#include "core/startup.h"
#include "core/globals.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fixtally-prepare FOLDER (initial password in "
                             "FIXTALLY_ADMIN_PASSWORD)\n");
        return 1;
    }
    QString error;
    if (!fixtally::prepare_program_folder(QString::fromLocal8Bit(argv[1]),
                                          qEnvironmentVariable("FIXTALLY_ADMIN_PASSWORD"),
                                          &error)) {
        std::fprintf(stderr, "fixtally-prepare: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Program folder ready: %s\n", qPrintable(fixtally::program_folder));
    return 0;
}
