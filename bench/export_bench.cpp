// How long the Excel export of a busy year's repair list takes against libxlsxwriter alone
// writing the same cells, measured side by side in one run, and how much memory the process
// holds at its peak while the export runs (the loaded list included).
// Run: QT_QPA_PLATFORM=offscreen ./bench/export_bench
// Prints the times, the ratio and the peak, each with its goal and "met" or "MISSED".

#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/database.h"
#include "platform/report_list.h"
#include "platform/sqlcipher_file.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <malloc.h>
#include <xlsxwriter.h>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fixtally {
namespace {

constexpr int record_count = 100000;
constexpr int rounds = 3;
constexpr double ratio_goal = 1.2;
constexpr long peak_goal_mb = 250;

long status_kb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the process's peak resident memory afresh from what it holds now.
bool reset_peak_memory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// libxlsxwriter alone writing the titles and rows as text cells, from texts already in UTF-8,
// in its normal mode or in its constant-memory mode (the one the export uses).
qint64 plain_write_ms(const QString& path, const std::vector<std::vector<QByteArray>>& rows,
                      bool constant_memory)
{
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options = {};
    options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].constData(), text);
    workbook_close(book);
    return timer.elapsed();
}

class ExportBench : public test::MainWindowFixture {};

TEST_F(ExportBench, ExportOfTheRepairYear)
{
    // The ledger is keyed at the program's own cost, not the tests' cheap one.
    platform::set_key_iterations(platform::program_key_iterations);
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    {
        platform::Connection connection;
        ASSERT_TRUE(connection.open(ledger_path(), ledger_password()));
        platform::Transaction transaction(connection);
        for (int i = 0; i < record_count; ++i) {
            ASSERT_TRUE(connection.execute(
                QStringLiteral(
                    "INSERT INTO 维修记录表 (维修单号, 维修日期, 维修项目, 规格型号, 数量, "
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
    platform::ReportListModel* model = main->ui->维修记录列表->list_model();
    ASSERT_EQ(model->row_count(), record_count);

    // The same cells as the export writes, in UTF-8, made before the library's clock starts.
    const auto utf8_rows = [model] {
        std::vector<std::vector<QByteArray>> rows;
        rows.reserve(std::size_t(model->row_count()) + 1);
        rows.emplace_back();
        for (int c = 0; c < model->column_count(); ++c)
            rows.back().push_back(
                model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8());
        for (int r = 0; r < model->row_count(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < model->column_count(); ++c)
                rows.back().push_back(model->cell(r, c).toUtf8());
        }
        return rows;
    };
    const QString plain_path = QDir(program_folder()).filePath(QStringLiteral("plain.xlsx"));
    const QString path = QDir(program_folder()).filePath(QStringLiteral("export.xlsx"));

    qint64 best_plain = -1;
    qint64 best_plain_normal = -1;
    qint64 best_export = -1;
    long export_peak_kb = 0;
    long before_export_kb = 0;
    const auto keep_best = [](qint64& best, qint64 ms) {
        best = best < 0 ? ms : std::min(best, ms);
    };
    for (int round = 0; round < rounds; ++round) {
        {
            const auto rows = utf8_rows();
            keep_best(best_plain, plain_write_ms(plain_path, rows, true));
            keep_best(best_plain_normal, plain_write_ms(plain_path, rows, false));
        }
        // The peak of the export alone: the library's runs and their cells are gone by now, and
        // the pages they freed go back to the system first.
        malloc_trim(0);
        before_export_kb = status_kb("VmRSS:");
        const bool peak_reset = reset_peak_memory();
        script.file_answers.push_back(path);
        QElapsedTimer timer;
        timer.start();
        export_repair_list_xls();
        keep_best(best_export, timer.elapsed());
        ASSERT_EQ(script.opened_urls.size(), round + 1);
        export_peak_kb = std::max(export_peak_kb, peak_reset ? status_kb("VmHWM:") : -1);
    }

    const double ratio = best_plain > 0 ? double(best_export) / double(best_plain) : 0;
    const double ratio_normal =
        best_plain_normal > 0 ? double(best_export) / double(best_plain_normal) : 0;
    std::printf("\n%d repair rows, 13 columns (best of %d, %s build)\n", record_count, rounds,
                FIXTALLY_BENCH_BUILD_TYPE);
    std::printf(
        "export: %lld ms; libxlsxwriter alone %lld ms in constant-memory mode, %lld ms in "
        "its normal mode\n",
        static_cast<long long>(best_export), static_cast<long long>(best_plain),
        static_cast<long long>(best_plain_normal));
    std::printf(
        "export ratio: %.2f against constant-memory mode, %.2f against normal mode "
        "(goal: at most %.1f against either) %s\n",
        ratio, ratio_normal, ratio_goal,
        ratio <= ratio_goal && ratio_normal <= ratio_goal ? "met" : "MISSED");
    const long peak_mb = export_peak_kb / 1024;
    std::printf(
        "export peak memory: %ld MB (the process with the list loaded; goal: under %ld "
        "MB) %s\n",
        peak_mb, peak_goal_mb, export_peak_kb > 0 && peak_mb < peak_goal_mb ? "met" : "MISSED");
    std::printf("  of which held before the export began (the loaded list, the window): %ld MB\n",
                before_export_kb / 1024);
}

}  // namespace
}  // namespace fixtally
