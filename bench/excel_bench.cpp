// How long the Excel export of a busy year's repair list takes against the time libxlsxwriter
// alone needs for the same cells, measured side by side in one run (the import has its own
// benchmark, import_bench). Run: QT_QPA_PLATFORM=offscreen ./bench/excel_bench
// Prints the times, their ratio (goal: at most 1.5) and the peak memory of the process.

#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/background_work.h"
#include "platform/database.h"
#include "platform/report_list.h"
#include "platform/workbook.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace fixtally {
namespace {

constexpr int record_count = 100000;
constexpr double export_goal = 1.5;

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

// libxlsxwriter alone writing the titles and rows as text cells, from texts already in UTF-8.
qint64 plain_write_ms(const QString& path, const std::vector<std::vector<QByteArray>>& rows)
{
    QElapsedTimer timer;
    timer.start();
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].constData(), text);
    workbook_close(book);
    return timer.elapsed();
}

class ExcelBench : public test::MainWindowFixture {};

TEST_F(ExcelBench, ExportOfTheRepairYear)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    {
        platform::Connection connection;
        ASSERT_TRUE(connection.open(ledger_path(), ledger_password()));
        platform::Transaction transaction(connection);
        for (int i = 0; i < record_count; ++i) {
            ASSERT_TRUE(connection.execute(
                QStringLiteral("INSERT INTO 维修记录表 (维修单号, 维修日期, 维修项目, 规格型号, 数量, "
                               "报价, 维修成本, 实收金额, 登记, 联系人, 联系电话, 备注, 录入员) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0')),
                 QDate(2012, 1, 1).addDays(i % 366).toString(Qt::ISODate), QStringLiteral("换屏"),
                 QStringLiteral("iPhone 4S"), 1 + i % 3, 50 + (i % 97) * 5.5, 20.5, 45.0, i % 2,
                 QStringLiteral("客户%1").arg(i % 5000), QStringLiteral("13800001234"),
                 i % 4 == 0 ? QStringLiteral("加急") : QString(), QStringLiteral("店长")}));
        }
        ASSERT_TRUE(transaction.commit());
    }
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);
    switch_module(module_repair);
    main->ui->销售记录组合框->setCurrentIndex(0);  // 全年
    ASSERT_EQ(main->ui->维修记录列表->list_model()->row_count(), record_count);

    std::vector<std::vector<QByteArray>> utf8_rows;
    utf8_rows.push_back({});
    for (int c = 0; c < 13; ++c)
        utf8_rows.back().push_back(main->ui->维修记录列表->list_model()
                                       ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                                       .toString()
                                       .toUtf8());
    for (const QStringList& row : main->ui->维修记录列表->list_model()->rows()) {
        utf8_rows.push_back({});
        for (const QString& cell : row) utf8_rows.back().push_back(cell.toUtf8());
    }
    const QString plain_path = QDir(program_folder()).filePath(QStringLiteral("plain.xlsx"));
    const QString path = QDir(program_folder()).filePath(QStringLiteral("export.xlsx"));

    qint64 best_plain = -1;
    qint64 best_export = -1;
    for (int round = 0; round < 2; ++round) {
        const qint64 plain = plain_write_ms(plain_path, utf8_rows);
        script.file_answers.push_back(path);
        QElapsedTimer timer;
        timer.start();
        export_repair_list_xls();
        const qint64 exported = timer.elapsed();
        ASSERT_EQ(script.opened_urls.size(), round + 1);
        best_plain = best_plain < 0 ? plain : std::min(best_plain, plain);
        best_export = best_export < 0 ? exported : std::min(best_export, exported);
    }
    std::printf("\n%d repair rows, 13 columns (best of 2)\n", record_count);
    print_ratio("export", best_export, best_plain, export_goal);
    std::printf("peak memory: %ld MB\n", peak_memory_kb() / 1024);
}

}  // namespace
}  // namespace fixtally
