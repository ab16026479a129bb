// How long the Excel import of a large contact sheet takes against the time the workbook reader
// alone needs for the same cells, measured side by side in one run (the export has its own
// benchmark, export_bench). Run: QT_QPA_PLATFORM=offscreen ./bench/excel_bench
// Prints the times, their ratios (goal: at most 3) and the peak memory of the process.

#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/excel_import_window.h"
#include "platform/background_work.h"
#include "platform/report_list.h"
#include "platform/workbook.h"
#include "support/main_window_fixture.h"
#include "ui_excel_import_window.h"
#include "ui_main_window.h"

#include <sys/resource.h>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

namespace fixtally {
namespace {

constexpr int record_count = 100000;
constexpr double import_goal = 3.0;

long peak_memory_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void print_ratio(const char* what, qint64 ours, qint64 floor, double goal)
{
    const double ratio = floor > 0 ? double(ours) / double(floor) : 0;
    std::printf("%s: %lld ms, library alone %lld ms, ratio %.2f (goal: at most %.1f) %s\n", what,
                static_cast<long long>(ours), static_cast<long long>(floor), ratio, goal,
                ratio <= goal ? "met" : "MISSED");
}

class ExcelBench : public test::MainWindowFixture {};

TEST_F(ExcelBench, ImportOfAContactSheet)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    const QString path = QDir(program_folder()).filePath(QStringLiteral("contacts.xlsx"));
    {
        platform::Workbook sheet;
        for (int r = 1; r <= record_count + 1; ++r) {
            const QStringList cells = {QString::number(r),
                                       QStringLiteral("2012年4月5日"),
                                       QStringLiteral("客户%1").arg(r),
                                       QStringLiteral("客户"),
                                       r % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                       QStringLiteral("1380000%1").arg(r % 10000),
                                       QStringLiteral("北京市海淀区%1号").arg(r % 300),
                                       QStringLiteral("店长")};
            for (int c = 1; c <= cells.size(); ++c)
                sheet.set_value(platform::Workbook::cell_address(r, c), cells[c - 1]);
        }
        ASSERT_TRUE(sheet.save_as(path));
    }
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);

    // Reading the sheet alone: opening it and reading its cells, once on this thread and once
    // on a worker as the import window reads (a worker's first large read pays for fresh memory
    // pages that this thread may already hold).
    const auto read_alone = [&path] {
        platform::Workbook book;
        EXPECT_TRUE(book.open(path));
        qsizetype characters = 0;
        for (int r = 2; r <= record_count + 1; ++r)
            for (int c = 1; c <= 8; ++c)
                characters += book.value(platform::Workbook::cell_address(r, c)).size();
        EXPECT_GT(characters, 0);
    };
    QElapsedTimer timer;
    timer.start();
    read_alone();
    const qint64 plain = timer.elapsed();
    timer.restart();
    platform::run_beside_events(read_alone);
    const qint64 plain_worker = timer.elapsed();

    qint64 imported = 0;
    qint64 read_ms = 0;
    script.modal_drivers.push_back([&](QDialog* dialog) {
        auto& w = *static_cast<ExcelImportWindow*>(dialog);
        QTest::mouseClick(w.ui->导入通讯录单选框, Qt::LeftButton);
        script.file_answers.push_back(path);
        timer.restart();
        QTest::mouseClick(w.ui->选择文件按钮, Qt::LeftButton);
        read_ms = timer.elapsed();
        QTest::mouseClick(w.ui->保存数据导入按钮, Qt::LeftButton);
        imported = timer.elapsed();
    });
    main_menu_excel_import_clicked();
    ASSERT_EQ(column_texts(QStringLiteral("通讯记录表"), QStringLiteral("姓名")).size(),
              record_count);
    std::printf("\n%d contact rows, 8 columns\n", record_count);
    print_ratio("import (read, save, reload)", imported, plain, import_goal);
    print_ratio("import against the read on a worker", imported, plain_worker, import_goal);
    std::printf("  of which reading into the list: %lld ms\n", static_cast<long long>(read_ms));
    std::printf("peak memory: %ld MB\n", peak_memory_kb() / 1024);
}

}  // namespace
}  // namespace fixtally
