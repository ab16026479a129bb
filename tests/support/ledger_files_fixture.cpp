/*
 * Test helpers for the ledger file windows. The fixture extends MainWindowFixture so a test can
 * open the main window on a prepared ledger, make more ledgers on disk and count their rows, and
 * free functions drive a modal dialog through the object names of its controls. run_window puts a
 * driver on the shared test script before calling the opener, so the driver gets the dialog the
 * opener shows. FileSizeLimit, run_killed_half_way and FailingRename make file writes or renames
 * fail, either while they live or in a child process. post_click queues mouse events that arrive
 * at the next event processing.
 */
#include "support/ledger_files_fixture.h"

#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/main_window_access.h"
#include "core/settings.h"
#include "platform/database.h"
#include "platform/report_list.h"
#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <csignal>

namespace fixtally::test {

void LedgerFilesFixture::open_main(const MainWindowSetup& setup)
{
    ASSERT_NE(open(setup), nullptr);
    // Drops the messages shown while the window opened, so message_texts() later holds only what
    // the test's own steps caused.
    forget_messages();
}

void LedgerFilesFixture::open_main_with_expenses(int expenses)
{
    prepare();
    // The rows go in after prepare() has made the ledger and before the window opens, so the
    // window's first list already shows them. The amounts 1.0, 2.0, 3.0 … keep the rows apart. A
    // failed insert returns at once and leaves the window unopened.
    for (int i = 0; i < expenses; ++i) {
        ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                               {{QStringLiteral("开支日期"), QStringLiteral("2012-03-02")},
                                {QStringLiteral("开支金额"), 1.0 + i}}));
    }
    ASSERT_NE(open_window(), nullptr);
    forget_messages();
}

QByteArray LedgerFilesFixture::bytes_of(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void LedgerFilesFixture::run_window(void (*opener)(), const std::function<void(QDialog*)>& driver)
{
    // The driver has to be queued before opener runs, because opener shows the modal window and
    // does not return until it closes.
    script.modal_drivers.push_back(driver);
    opener();
}

QString LedgerFilesFixture::date_folder() const
{
    // program_folder() ends with "/", so plain concatenation gives ".../date/".
    return program_folder() + QStringLiteral("date/");
}

QString LedgerFilesFixture::backup_folder() const
{
    return date_folder() + QStringLiteral("dateback/");
}

QString LedgerFilesFixture::in_date(const QString& name) const
{
    return date_folder() + name;
}

QString LedgerFilesFixture::in_backup(const QString& name) const
{
    return backup_folder() + name;
}

QString LedgerFilesFixture::make_ledger_with_expenses(const QString& path, int expenses)
{
    // EXPECT rather than ASSERT lets the test go on, so the path is returned even when a step
    // failed.
    EXPECT_EQ(create_empty_ledger(path, ledger_password()), platform::WriteOutcome::done)
        << path.toStdString();
    platform::Connection connection;
    EXPECT_TRUE(connection.open(path, ledger_password()));
    platform::Transaction transaction(connection);  // one write to disk for all rows
    for (int i = 0; i < expenses; ++i) {
        EXPECT_TRUE(connection.execute(
            QStringLiteral(
                "INSERT INTO 日常开支表 (开支日期, 开支项目, 开支金额) VALUES (?, ?, ?)"),
            {QStringLiteral("2012-03-12"), QStringLiteral("房租"), 100.0 + i}));
    }
    EXPECT_TRUE(transaction.commit());
    return path;
}

int LedgerFilesFixture::rows_in(const QString& path, const QString& table)
{
    platform::Connection connection;
    // Both a ledger that does not open and a query that fails, such as a missing table, give -1.
    if (!connection.open(path, ledger_password()))
        return -1;
    platform::Recordset records;
    records.attach(&connection);
    if (!records.open(QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(table)))
        return -1;
    return records.read_integer(QStringLiteral("n"));
}

int LedgerFilesFixture::listed_rows()
{
    const platform::ReportListView* list = current_module_list();
    // Gives -1 when no module list is current, which tells that case apart from an empty list (0).
    return list ? list->list_model()->rowCount() : -1;
}

QStringList LedgerFilesFixture::message_texts() const
{
    QStringList texts;
    for (const platform::ShownMessage& message : script.shown_messages) texts << message.text;
    return texts;
}

void LedgerFilesFixture::forget_messages()
{
    script.shown_messages.clear();
}

QStringList LedgerFilesFixture::sjk_files(const QString& folder)
{
    // Only regular, non-hidden files are listed, sorted by name so they compare in a fixed order.
    // all_files also takes hidden and system entries.
    return QDir(folder).entryList({QStringLiteral("*.sjk")}, QDir::Files, QDir::Name);
}

QStringList LedgerFilesFixture::all_files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void zero_ledger_page(const QString& path, qint64 page)
{
    // Page 2, for example, covers bytes 8192 to 12287.
    constexpr qint64 page_size = 4096;
    QFile file(path);
    // ReadWrite opens the file without truncating it, so only the chosen page changes.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.seek(page * page_size));
    ASSERT_EQ(file.write(QByteArray(page_size, '\0')), page_size);
}

void click(QDialog* window, const char* button)
{
    // A missing button has already been reported by control() as a test failure; the click is then
    // skipped.
    if (auto* found = control<QPushButton>(window, button))
        QTest::mouseClick(found, Qt::LeftButton);
}

bool select_file(QDialog* window, const char* box, const QString& file)
{
    auto* list = control<QListWidget>(window, box);
    // Only an exact match of the whole name counts. When several items match, the first is
    // selected.
    const QList<QListWidgetItem*> items =
        list ? list->findItems(file, Qt::MatchExactly) : QList<QListWidgetItem*>();
    if (items.isEmpty())
        return false;
    list->setCurrentItem(items.constFirst());
    return true;
}

QStringList listed_files(QDialog* window, const char* box)
{
    QStringList names;
    if (auto* list = control<QListWidget>(window, box)) {
        for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    }
    return names;
}

void type_text(QDialog* window, const char* edit, const QString& text)
{
    if (auto* found = control<QLineEdit>(window, edit)) {
        // The box is cleared first so the typed text replaces what it held rather than adding to
        // it.
        found->clear();
        // Key by key with the character as the key's text: Chinese has no key code.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, found, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &old_);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process. The handler is set before the limit is lowered so that no signal arrives in
    // between.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit changes; the hard limit stays as it was.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is restored before the handler, so no SIGXFSZ can arrive once the previous,
    // possibly fatal, handler is back.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
}

bool run_killed_half_way(rlim_t bytes, const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        // The child may inherit SIG_IGN from a live FileSizeLimit in the parent. The default
        // action has to be restored so that exceeding the limit kills the child.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        work();
        // _exit skips the atexit handlers and static destructors of the test process the child
        // copied. Reaching this line means work never hit the limit.
        _exit(0);
    }
    int status = 0;
    // A failed fork or a failed wait counts as not killed.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    // True only when the child was ended by SIGXFSZ. A normal exit (status 0) or any other signal
    // gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

namespace {

// Stands in for every rename and always fails with EIO.
int failing_rename(const char*, const char*, unsigned int)
{
    errno = EIO;
    return -1;
}

// Fails a link to a final name; a working name (the first step of a rename) is still given.
int failing_link(const char* open_file, const char* name)
{
    // AT_SYMLINK_FOLLOW links the file that open_file resolves to, not the path itself.
    if (QFileInfo(QFile::decodeName(name)).fileName().startsWith(u".fixtally-work-"))
        return ::linkat(AT_FDCWD, open_file, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
    errno = EIO;
    return -1;
}

}  // namespace

// Each setter returns the call it replaces; both are kept so the destructor can put them back.
FailingRename::FailingRename()
    : previous_(platform::set_rename_call(failing_rename)),
      previous_link_(platform::set_link_call(failing_link))
{
}

FailingRename::~FailingRename()
{
    platform::set_rename_call(previous_);
    platform::set_link_call(previous_link_);
}


void post_click(QWidget* widget, std::optional<QPoint> at, bool twice)
{
    // When no point is given, the click lands on the centre of the widget's own rect. The global
    // position is taken from it.
    const QPointF local = at ? QPointF(*at) : QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    const auto post = [&](QEvent::Type type, Qt::MouseButtons held) {
        // Events are posted, not sent: they wait in the queue, and the event loop takes ownership
        // and deletes them after delivery.
        QCoreApplication::postEvent(
            widget, new QMouseEvent(type, local, global, Qt::LeftButton, held, Qt::NoModifier));
    };
    // The press reports the left button as held; the release that follows reports none, as a real
    // click does.
    post(QEvent::MouseButtonPress, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    if (twice) {
        // A double click follows the window system's order: press, release, double-click, release.
        post(QEvent::MouseButtonDblClick, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

}  // namespace fixtally::test
