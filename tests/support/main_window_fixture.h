#pragma once
#include "platform/test_script.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace fixtally {
class MainWindow;
}

namespace fixtally::test {

// What the program folder and the signed-in user look like. The defaults give a group 1 user
// "店长" in working year 2012 on Thursday 15 March 2012, with version "2.0", no shop name and
// an empty ledger "fixtally.sjk". Every member has an initializer, so that a designated
// initializer may leave any of them out without a warning.
struct MainWindowSetup {
    int rights = 1;
    QString user_name = QStringLiteral("店长");
    QString working_year = QStringLiteral("2012");
    QString shop_name = QString();                           // "MyName"
    std::optional<QString> version = QStringLiteral("2.0");  // "ver"; nullopt leaves it out
    QString ledger_file = QStringLiteral("fixtally.sjk");    // "FileName"
    bool make_ledger = true;  // false: "FileName" names a file that is not there
    QDateTime now = QDateTime(QDate(2012, 3, 15), QTime(10, 0));
};

// Each test gets a fresh ProgramFolder ("config.ini", "date/" with the ledger made with the
// program's ledger password, an XDG_CONFIG_HOME of its own, so the registry value "Fixtally"
// starts absent, and the installed platform::TestScript `script`, which answers and records
// message boxes). prepare() sets `now` and the globals as a login sets them. TearDown destroys
// the main window; the folder then removes the script and puts the globals back.
//
//   class ExpenseTest : public fixtally::test::MainWindowFixture {};
//   TEST_F(ExpenseTest, ...) {
//       prepare({.rights = 2});
//       insert_row("日常开支表", {{"开支日期", "2012-03-05"}, {"开支金额", 12.5}});
//       MainWindow* window = open_window();
//       ...
//   }
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder, the ledger and the globals; the window is not opened yet.
    void prepare(const MainWindowSetup& setup = {});
    // open_main_window(), then the pending events (the window settles at its maximised size);
    // nullptr when it did not open. Remembered for TearDown. The window stores this process's
    // id in the registry: to open a second one in the same test, destroy the first and store
    // the id of an ended process first, or the single-instance check refuses it.
    MainWindow* open_window();
    // prepare(setup), then open_window().
    MainWindow* open(const MainWindowSetup& setup = {});
    // Destroys the window now (if still there) and runs the pending deletions.
    void destroy_window();

    QString program_folder() const;  // with the trailing "/"
    QString ledger_path() const;

    // Adds one row through a connection of its own (plain INSERT, values bound).
    bool insert_row(const QString& table, const std::vector<std::pair<QString, QVariant>>& values);
    // The texts of `column` over every row of `table`, in rowid order.
    QStringList column_texts(const QString& table, const QString& column) const;

    ProgramFolder folder;
    platform::TestScript& script = folder.script;
    QPointer<MainWindow> window;

private:
    QString ledger_path_for(const QString& file) const;
};

}  // namespace fixtally::test
