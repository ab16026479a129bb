// How long the Excel import of a large contact sheet takes (read, save into the ledger, reload of
// the contact list) against the workbook library alone reading the same sheet on the main thread,
// and the peak memory of the import. Run: QT_QPA_PLATFORM=offscreen ./bench/import_bench
// Prints the times, the ratio (goal: at most 2) and the peaks (goal: the program's process under
// 250 MB while it imports; the reader child's peak is shown beside it). A second case reads a
// sheet of about as many one-letter rows as a read accepts into the employees' list (the kind of
// the most columns) and prints the peak of that read against the same goal. A third case runs two
// contact imports and then that read in one process, as in one session of the program, and prints
// each one's peak and the memory held after it: the later steps are to peak and to leave held
// within a few MB of what the first did, so what a read used must be given back.
// This process writes the sheets; the cases run in fresh processes of this benchmark that only
// open the main window and import, so that their peaks carry nothing of the sheets' writing.

#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/excel_import_window.h"
#include "platform/database.h"
#include "platform/sqlcipher_file.h"
#include "platform/workbook.h"
#include "support/main_window_fixture.h"
#include "ui_excel_import_window.h"
#include "ui_main_window.h"

#include <malloc.h>
#include <sys/resource.h>
#include <xlsxwriter.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace fixtally {
namespace {

constexpr int record_count = 100000;
constexpr int rounds = 3;
constexpr double ratio_goal = 2.0;
constexpr long peak_goal_mb = 250;
// How far a later step's figure in one process may lie above the same figure of the first.
constexpr long session_margin_mb = 5;
constexpr int child_time_limit_ms = 300000;

// The program turns glibc's fast bins off at the start of main(), before any thread starts; this
// benchmark's processes start in the test main instead, so they do the same before it.
[[maybe_unused]] const int no_fast_bins = mallopt(M_MXFAST, 0);

// Set for a case's child process: the sheets it reads, one path a line.
constexpr char sheet_variable[] = "FIXTALLY_IMPORT_BENCH_SHEET";

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long status_kb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').front().toLong();
    return -1;
}

// The process's peak resident memory since the last reset_peak().
long peak_kb()
{
    return status_kb("VmHWM:");
}

long resident_kb()
{
    return status_kb("VmRSS:");
}

// Starts the peak again from what the process holds now (Linux 4.0 and later).
bool reset_peak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

long children_peak_kb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The sheet as a spreadsheet program writes it (shared strings), made by libxlsxwriter directly.
bool write_contact_sheet(const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QStringList titles = {QStringLiteral("序号"), QStringLiteral("录入时间"),
                                QStringLiteral("姓名"), QStringLiteral("通讯类别"),
                                QStringLiteral("性别"), QStringLiteral("联系电话"),
                                QStringLiteral("住址"), QStringLiteral("录入员")};
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
    for (int r = 1; r <= record_count; ++r) {
        const QStringList cells = {QString::number(r),
                                   QStringLiteral("2012年4月5日"),
                                   QStringLiteral("客户%1").arg(r),
                                   QStringLiteral("客户"),
                                   r % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                   QStringLiteral("1380000%1").arg(r % 10000),
                                   QStringLiteral("北京市海淀区%1号").arg(r % 300),
                                   QStringLiteral("店长")};
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[c].toUtf8().constData(),
                                   nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// Short rows, near the most that a read holds (SheetTexts::max_bytes).
constexpr int one_letter_rows = 780000;

// Rows 2 to one_letter_rows + 1, each holding one letter in column a, written row by row.
bool write_one_letter_sheet(const QString& path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 1; r <= one_letter_rows; ++r)
        worksheet_write_string(sheet, lxw_row_t(r), 0, "x", nullptr);
    return workbook_close(book) == LXW_NO_ERROR;
}

// What a case's child process reports, by name.
using Figures = std::map<std::string, long long>;

// In a case's child process: one figure for the process that started it.
void report(const char* name, long long value)
{
    std::printf("figure %s %lld\n", name, value);
}

// Runs the current case again in a fresh process of this benchmark, which reads `sheets`; the
// figures it reported, empty (with a failure) when it failed.
Figures run_case_in_child(const QStringList& sheets)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(sheet_variable), sheets.join(u'\n'));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(child_time_limit_ms);
    const QByteArray output = child.readAllStandardOutput();
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ADD_FAILURE() << "the case's child process failed:\n" << output.constData();
        return {};
    }
    Figures figures;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "figure")
            figures[words[1].toStdString()] = words[2].toLongLong();
    }
    return figures;
}

// The sheets a case's child process reads.
QStringList child_sheets()
{
    return qEnvironmentVariable(sheet_variable).split(u'\n', Qt::SkipEmptyParts);
}

class ImportBench : public test::MainWindowFixture {
protected:
    // The main window opened on a fresh ledger keyed at the program's own cost, not the tests'
    // cheap one; null when it failed.
    MainWindow* open_main_window();
    // Imports the contact sheet through the import window, as the user does: read, save.
    struct ImportTimes {
        qint64 read_ms = 0;
        qint64 import_ms = 0;
    };
    ImportTimes import_contact_sheet(const QString& sheet);
    // Reads the sheet into the employees' list and closes the window; the rows the list showed.
    int read_into_employee_list(const QString& sheet);

    void import_contacts(const QString& sheet);
    void read_one_letter_rows(const QString& sheet);
    void import_in_one_session(const QStringList& sheets);
};

MainWindow* ImportBench::open_main_window()
{
    platform::set_key_iterations(platform::program_key_iterations);
    prepare();
    return HasFatalFailure() ? nullptr : open_window();
}

ImportBench::ImportTimes ImportBench::import_contact_sheet(const QString& sheet)
{
    ImportTimes times;
    script.modal_drivers.push_back([&](QDialog* dialog) {
        auto& w = *static_cast<ExcelImportWindow*>(dialog);
        QTest::mouseClick(w.ui->导入通讯录单选框, Qt::LeftButton);
        script.file_answers.push_back(sheet);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(w.ui->选择文件按钮, Qt::LeftButton);
        times.read_ms = timer.elapsed();
        QTest::mouseClick(w.ui->保存数据导入按钮, Qt::LeftButton);
        times.import_ms = timer.elapsed();
    });
    main_menu_excel_import_clicked();
    return times;
}

int ImportBench::read_into_employee_list(const QString& sheet)
{
    int shown = 0;
    script.modal_drivers.push_back([&](QDialog* dialog) {
        auto& w = *static_cast<ExcelImportWindow*>(dialog);
        QTest::mouseClick(w.ui->员工信息单选框, Qt::LeftButton);
        script.file_answers.push_back(sheet);
        QTest::mouseClick(w.ui->选择文件按钮, Qt::LeftButton);
        shown = w.ui->导入超级列表框->list_model()->row_count();
        QTest::mouseClick(w.ui->数据导入取消按钮, Qt::LeftButton);
    });
    main_menu_excel_import_clicked();
    return shown;
}

// A child's case: the program opens its main window and imports the sheet once.
void ImportBench::import_contacts(const QString& sheet)
{
    MainWindow* main = open_main_window();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(reset_peak());
    const long before = peak_kb();
    const ImportTimes times = import_contact_sheet(sheet);
    const long peak = peak_kb();
    ASSERT_EQ(main->ui->通讯录列表->list_model()->row_count(), record_count);
    ASSERT_EQ(column_texts(QStringLiteral("通讯记录表"), QStringLiteral("姓名")).size(),
              record_count);
    report("import_ms", times.import_ms);
    report("read_ms", times.read_ms);
    report("peak_kb", peak);
    report("start_kb", before);
    report("reader_peak_kb", children_peak_kb());
}

TEST_F(ImportBench, ImportOfAContactSheet)
{
    if (const QStringList sheets = child_sheets(); !sheets.isEmpty())
        return import_contacts(sheets.front());

    const QString path = QDir(folder.path()).filePath(QStringLiteral("contacts.xlsx"));
    ASSERT_TRUE(write_contact_sheet(path));
    long long best = -1;
    long long best_read = -1;
    long long peak = 0;
    long long before = 0;
    long long reader_peak = 0;
    for (int round = 0; round < rounds; ++round) {
        const Figures figures = run_case_in_child({path});
        ASSERT_FALSE(figures.empty());
        const long long imported = figures.at("import_ms");
        const long long read_ms = figures.at("read_ms");
        best = best < 0 ? imported : std::min(best, imported);
        best_read = best_read < 0 ? read_ms : std::min(best_read, read_ms);
        peak = std::max(peak, figures.at("peak_kb"));
        before = std::max(before, figures.at("start_kb"));
        reader_peak = std::max(reader_peak, figures.at("reader_peak_kb"));
    }

    // The floor: the library alone reading the sheet's texts, here on the main thread.
    qint64 plain = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        std::vector<QString> texts;
        const auto error = platform::workbook_detail::read_workbook_file(
            path, 8, [&texts](int, int, QString text) {
                texts.push_back(std::move(text));
                return true;
            });
        const qint64 elapsed = timer.elapsed();
        ASSERT_EQ(error, platform::Workbook::OpenError::none);
        ASSERT_EQ(texts.size(), std::size_t(record_count + 1) * 8);
        plain = plain < 0 ? elapsed : std::min(plain, elapsed);
    }

    const double ratio = plain > 0 ? double(best) / double(plain) : 0;
    std::printf(
        "\n%d contact rows, 8 columns (best of %d, each import in a process of its own, "
        "%s build)\n",
        record_count, rounds, FIXTALLY_BENCH_BUILD_TYPE);
    std::printf(
        "import (read, save, reload): %lld ms, library alone on the main thread %lld ms, "
        "ratio %.2f (goal: at most %.1f) %s\n",
        best, static_cast<long long>(plain), ratio, ratio_goal, verdict(ratio <= ratio_goal));
    std::printf("  of which reading into the list: %lld ms\n", best_read);
    std::printf(
        "peak memory of the program's process during the import: %lld MB (at its start: %lld "
        "MB; goal: under %ld MB) %s\n",
        peak / 1024, before / 1024, peak_goal_mb, verdict(peak / 1024 < peak_goal_mb));
    std::printf("peak memory of the workbook reader child: %lld MB\n", reader_peak / 1024);
}

// A child's case: the program opens its main window and reads the sheet into the employees'
// list once.
void ImportBench::read_one_letter_rows(const QString& sheet)
{
    ASSERT_NE(open_main_window(), nullptr);
    ASSERT_TRUE(reset_peak());
    const long before = peak_kb();
    const int shown = read_into_employee_list(sheet);
    const long peak = peak_kb();
    ASSERT_EQ(shown, one_letter_rows);
    report("peak_kb", peak);
    report("start_kb", before);
}

TEST_F(ImportBench, ReadingOfManyOneLetterRows)
{
    if (const QStringList sheets = child_sheets(); !sheets.isEmpty())
        return read_one_letter_rows(sheets.front());

    const QString path = QDir(folder.path()).filePath(QStringLiteral("letters.xlsx"));
    ASSERT_TRUE(write_one_letter_sheet(path));
    const Figures figures = run_case_in_child({path});
    ASSERT_FALSE(figures.empty());
    const long long peak = figures.at("peak_kb");
    std::printf(
        "\n%d one-letter rows read into the employees' list (14 columns, in a process "
        "of its own, %s build)\n",
        one_letter_rows, FIXTALLY_BENCH_BUILD_TYPE);
    std::printf(
        "peak memory of the program's process during the read: %lld MB (at its start: %lld MB; "
        "goal: under %ld MB) %s\n",
        peak / 1024, figures.at("start_kb") / 1024, peak_goal_mb,
        verdict(peak / 1024 < peak_goal_mb));
}

// A child's case, in one process: the contact sheet imported, its contacts deleted again (as a
// shop that imported the wrong sheet does), the sheet imported again and deleted again, then the
// one-letter sheet read into the employees' list and the window closed unsaved. Each step starts
// from the same ledger, so its peak and what is held after it show only what an earlier step
// left behind.
void ImportBench::import_in_one_session(const QStringList& sheets)
{
    ASSERT_EQ(sheets.size(), 2);
    MainWindow* main = open_main_window();
    ASSERT_NE(main, nullptr);
    report("start_kb", resident_kb());
    for (const int import : {1, 2}) {
        const std::string step = "import" + std::to_string(import);
        ASSERT_TRUE(reset_peak());
        import_contact_sheet(sheets[0]);
        report((step + "_peak_kb").c_str(), peak_kb());
        report((step + "_after_kb").c_str(), resident_kb());
        ASSERT_EQ(main->ui->通讯录列表->list_model()->row_count(), record_count);
        ASSERT_TRUE(ledger_connection().execute(QStringLiteral("DELETE FROM 通讯记录表")));
        open_contact_table();
        load_contact_list();
        ASSERT_EQ(main->ui->通讯录列表->list_model()->row_count(), 0);
        report((step + "_deleted_kb").c_str(), resident_kb());
    }
    ASSERT_TRUE(reset_peak());
    ASSERT_EQ(read_into_employee_list(sheets[1]), one_letter_rows);
    report("read_peak_kb", peak_kb());
    report("read_after_kb", resident_kb());
}

TEST_F(ImportBench, ImportsAndAReadInOneSession)
{
    if (const QStringList sheets = child_sheets(); !sheets.isEmpty())
        return import_in_one_session(sheets);

    const QString contacts = QDir(folder.path()).filePath(QStringLiteral("contacts.xlsx"));
    const QString letters = QDir(folder.path()).filePath(QStringLiteral("letters.xlsx"));
    ASSERT_TRUE(write_contact_sheet(contacts));
    ASSERT_TRUE(write_one_letter_sheet(letters));
    const Figures f = run_case_in_child({contacts, letters});
    ASSERT_FALSE(f.empty());
    const auto mb = [&f](const std::string& name) { return f.at(name + "_kb") / 1024; };
    // What a later step may hold or peak at above the same figure of the first.
    const auto near = [](long long later, long long first) {
        return later <= first + session_margin_mb;
    };
    std::printf(
        "\nin one process (%s build): %d contact rows imported and deleted again, twice, then "
        "%d one-letter rows read into the employees' list and left unsaved; at the start: %lld "
        "MB\n",
        FIXTALLY_BENCH_BUILD_TYPE, record_count, one_letter_rows, mb("start"));
    std::printf("first import: peak %lld MB, held after it %lld MB, after the deletion %lld MB\n",
                mb("import1_peak"), mb("import1_after"), mb("import1_deleted"));
    std::printf(
        "second import: peak %lld MB, held after it %lld MB, after the deletion %lld MB (goal: "
        "peak and held after the deletion at most %ld MB above the first's) %s\n",
        mb("import2_peak"), mb("import2_after"), mb("import2_deleted"), session_margin_mb,
        verdict(near(mb("import2_peak"), mb("import1_peak")) &&
                near(mb("import2_deleted"), mb("import1_deleted"))));
    std::printf(
        "one-letter read: peak %lld MB, %lld MB above what was held before it (goal: under %ld "
        "MB) %s, held after it %lld MB (goal: at most %ld MB above what was held before it) %s\n",
        mb("read_peak"), mb("read_peak") - mb("import2_deleted"), peak_goal_mb,
        verdict(mb("read_peak") < peak_goal_mb), mb("read_after"), session_margin_mb,
        verdict(near(mb("read_after"), mb("import2_deleted"))));
}

}  // namespace
}  // namespace fixtally
