// How long the Excel import of a large contact sheet takes (read, save into the ledger, reload of
// the contact list) against the workbook library alone reading the same sheet in this process on
// the main thread, and the peak memory of the import. Run in a process of its own, so that its
// peak is the import's: QT_QPA_PLATFORM=offscreen ./bench/import_bench
// Prints the times, the ratio (goal: at most 2) and the peaks (goal: the program's process under
// 250 MB while it imports; the reader child's peak is shown beside it). A second case reads a
// sheet of about as many one-letter rows as a read accepts into the employees' list (the kind of
// the most columns) and prints the peak of that read against the same goal.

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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace fixtally {
namespace {

constexpr int record_count = 100000;
constexpr int rounds = 3;
constexpr double ratio_goal = 2.0;
constexpr long peak_goal_mb = 250;

// The process's peak resident memory since the last reset_peak(), from /proc.
long peak_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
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

// The sheet as a spreadsheet program writes it (shared strings), made by libxlsxwriter directly
// so that making it leaves little behind in this process.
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

class ImportBench : public test::MainWindowFixture {};

TEST_F(ImportBench, ImportOfAContactSheet)
{
    // The ledger is keyed at the program's own cost, not the tests' cheap one.
    platform::set_key_iterations(platform::program_key_iterations);
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    const QString path = QDir(program_folder()).filePath(QStringLiteral("contacts.xlsx"));
    ASSERT_TRUE(write_contact_sheet(path));
    malloc_trim(0);
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);

    qint64 best = -1;
    qint64 best_read = -1;
    long peak = 0;
    long before = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from an empty contact table and list, with freed memory returned.
        ASSERT_TRUE(ledger_connection().execute(QStringLiteral("DELETE FROM 通讯记录表")));
        open_contact_table();
        load_contact_list();
        malloc_trim(0);
        ASSERT_TRUE(reset_peak());
        before = std::max(before, peak_kb());
        qint64 imported = 0;
        qint64 read_ms = 0;
        script.modal_drivers.push_back([&](QDialog* dialog) {
            auto& w = *static_cast<ExcelImportWindow*>(dialog);
            QTest::mouseClick(w.ui->导入通讯录单选框, Qt::LeftButton);
            script.file_answers.push_back(path);
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(w.ui->选择文件按钮, Qt::LeftButton);
            read_ms = timer.elapsed();
            QTest::mouseClick(w.ui->保存数据导入按钮, Qt::LeftButton);
            imported = timer.elapsed();
        });
        main_menu_excel_import_clicked();
        peak = std::max(peak, peak_kb());
        ASSERT_EQ(main->ui->通讯录列表->list_model()->row_count(), record_count);
        best = best < 0 ? imported : std::min(best, imported);
        best_read = best_read < 0 ? read_ms : std::min(best_read, read_ms);
    }
    ASSERT_EQ(column_texts(QStringLiteral("通讯记录表"), QStringLiteral("姓名")).size(),
              record_count);

    // The floor: the library alone reading the sheet's texts, here on the main thread. It runs
    // after the imports, so that what its reads leave behind is not counted in the import's peak.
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
    malloc_trim(0);


    const double ratio = plain > 0 ? double(best) / double(plain) : 0;
    std::printf("\n%d contact rows, 8 columns (best of %d, %s build)\n", record_count, rounds,
                FIXTALLY_BENCH_BUILD_TYPE);
    std::printf(
        "import (read, save, reload): %lld ms, library alone on the main thread %lld ms, "
        "ratio %.2f (goal: at most %.1f) %s\n",
        static_cast<long long>(best), static_cast<long long>(plain), ratio, ratio_goal,
        verdict(ratio <= ratio_goal));
    std::printf("  of which reading into the list: %lld ms\n", static_cast<long long>(best_read));
    std::printf(
        "peak memory of the program's process during the import: %ld MB (at its start: %ld "
        "MB; goal: under %ld MB) %s\n",
        peak / 1024, before / 1024, peak_goal_mb, verdict(peak / 1024 < peak_goal_mb));
    std::printf("peak memory of the workbook reader child: %ld MB\n", children_peak_kb() / 1024);
}

TEST_F(ImportBench, ReadingOfManyOneLetterRows)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    const QString path = QDir(program_folder()).filePath(QStringLiteral("letters.xlsx"));
    ASSERT_TRUE(write_one_letter_sheet(path));
    malloc_trim(0);
    ASSERT_NE(open_window(), nullptr);
    malloc_trim(0);
    ASSERT_TRUE(reset_peak());
    const long before = peak_kb();
    int shown = 0;
    script.modal_drivers.push_back([&](QDialog* dialog) {
        auto& w = *static_cast<ExcelImportWindow*>(dialog);
        QTest::mouseClick(w.ui->员工信息单选框, Qt::LeftButton);
        script.file_answers.push_back(path);
        QTest::mouseClick(w.ui->选择文件按钮, Qt::LeftButton);
        shown = w.ui->导入超级列表框->list_model()->row_count();
        QTest::mouseClick(w.ui->数据导入取消按钮, Qt::LeftButton);
    });
    main_menu_excel_import_clicked();
    const long peak = peak_kb();
    ASSERT_EQ(shown, one_letter_rows);
    std::printf("\n%d one-letter rows read into the employees' list (14 columns, %s build)\n", shown,
                FIXTALLY_BENCH_BUILD_TYPE);
    std::printf(
        "peak memory of the program's process during the read: %ld MB (at its start: %ld MB; "
        "goal: under %ld MB) %s\n",
        peak / 1024, before / 1024, peak_goal_mb, verdict(peak / 1024 < peak_goal_mb));
}

}  // namespace
}  // namespace fixtally
