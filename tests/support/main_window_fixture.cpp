/*
 * Sets up the program state the main window reads and manages the window's life. prepare writes
 * the settings and the ledger into the per-test program folder and sets the login globals,
 * open_window then opens and settles the window, and TearDown destroys it. insert_row and
 * column_texts open connections of their own on the file that current_ledger_file names, so they
 * work both before and after the window opens.
 */
#include "support/main_window_fixture.h"

#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace fixtally::test {

namespace {

QString quoted(const QString& name)
{
    // Double quotes make the Chinese table and column names SQL identifiers.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace

void MainWindowFixture::SetUp() {}

void MainWindowFixture::TearDown()
{
    destroy_window();
}

void MainWindowFixture::prepare(const MainWindowSetup& setup)
{
    script.now = setup.now;
    fixtally::program_folder = folder.path();
    // A nullopt version leaves "ver" unwritten.
    if (setup.version) {
        // A failed ASSERT here only returns from prepare; open() checks HasFatalFailure to avoid
        // opening a half-prepared window.
        ASSERT_TRUE(write_setting(QStringLiteral("ver"), *setup.version));
    }
    ASSERT_TRUE(write_setting(QStringLiteral("year"), setup.working_year));
    ASSERT_TRUE(write_setting(QStringLiteral("FileName"), setup.ledger_file));
    if (!setup.shop_name.isEmpty()) {
        ASSERT_TRUE(write_setting(QStringLiteral("MyName"), setup.shop_name));
    }
    if (setup.make_ledger) {
        // With make_ledger false, "FileName" still names the file, but nothing is created at that
        // path.
        ASSERT_EQ(create_empty_ledger(ledger_path_for(setup.ledger_file), ledger_password()), platform::WriteOutcome::done);
    }

    current_user_rights = setup.rights;
    current_user_name = setup.user_name;
    working_year = setup.working_year;
    // ledger_path() reads this global, so insert_row and column_texts only reach the right file
    // after prepare().
    current_ledger_file = setup.ledger_file;
    shop_name = setup.shop_name;
}

MainWindow* MainWindowFixture::open_window()
{
    window = open_main_window();
    // Let the window settle at its maximised size, as it has by the time a user sees it.
    QCoreApplication::processEvents();
    return window;
}

MainWindow* MainWindowFixture::open(const MainWindowSetup& setup)
{
    prepare(setup);
    return HasFatalFailure() ? nullptr : open_window();
}

void MainWindowFixture::destroy_window()
{
    // The first flush runs deletions already pending. The second runs any deleteLater that the
    // window's own destruction queued. A window already gone leaves the QPointer null, and
    // deleting null does nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString MainWindowFixture::program_folder() const
{
    return fixtally::program_folder;
}

QString MainWindowFixture::ledger_path_for(const QString& file) const
{
    return folder.path() + QStringLiteral("date/") + file;
}

QString MainWindowFixture::ledger_path() const
{
    return ledger_path_for(current_ledger_file);
}

bool MainWindowFixture::insert_row(const QString& table,
                                   const std::vector<std::pair<QString, QVariant>>& values)
{
    platform::Connection connection;
    if (!connection.open(ledger_path(), ledger_password()))
        return false;
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    for (const auto& [column, value] : values) {
        columns << quoted(column);
        marks << QStringLiteral("?");
        bound << value;
    }
    // For example, insert_row("日常开支表", {{"开支日期","2012-03-05"},{"开支金额",12.5}}) builds INSERT INTO
    // "日常开支表" ("开支日期","开支金额") VALUES (?,?) with the two values bound in order.
    return connection.execute(QStringLiteral("INSERT INTO ") + quoted(table) +
                                  QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                                  QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                                  QLatin1Char(')'),
                              bound);
}

QStringList MainWindowFixture::column_texts(const QString& table, const QString& column) const
{
    platform::Connection connection;
    if (!connection.open(ledger_path(), ledger_password()))
        return {};
    platform::Recordset records;
    records.attach(&connection);
    records.open(QStringLiteral("SELECT ") + quoted(column) + QStringLiteral(" FROM ") +
                 quoted(table) + QStringLiteral(" ORDER BY rowid"));
    QStringList texts;
    // Rows come in rowid order, so results from separate calls on the same table line up index by
    // index.
    for (records.first(); !records.end_of_data(); records.next())
        texts << records.read_text(column);
    return texts;
}

}  // namespace fixtally::test
