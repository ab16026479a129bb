#include "core/resources.h"
#include "platform/password_hash.h"
#include "platform/sqlcipher_file.h"
#include "platform/visual_style.h"
#include "platform/workbook.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <QApplication>

int main(int argc, char** argv)
{
    // Windows are driven without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    fixtally::init_resources();
    // The look the program installs at start: the windows' geometry depends on it.
    platform::install_classic_look();
    // Sign-ins and user changes hash at libsodium's minimum cost here; one test checks the
    // program's own cost.
    platform::set_password_hash_cost({crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN});
    // Likewise the key derivation of the ledgers and user stores the tests make and open; one
    // test checks the program's own cost.
    platform::set_key_iterations(2);
    platform::set_workbook_reader_program(QStringLiteral(FIXTALLY_WORKBOOK_READER));
    return RUN_ALL_TESTS();
}
