// How long the repair list of a busy year takes to show, against the time the database alone
// needs to hand over the same rows. Run: QT_QPA_PLATFORM=offscreen ./bench/list_bench
// Prints the times, their ratio (the goal is at most 1.5) and the peak memory of the process
// after the loads (the goal is under 150 MB).

#include "core/list_loaders.h"
#include "core/list_sorting.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/settings.h"
#include "platform/database.h"
#include "platform/report_list.h"
#include "platform/sqlcipher_file.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <cstdio>

namespace fixtally {
namespace {

constexpr int record_count = 100000;
constexpr int timed_rounds = 3;
constexpr double goal_ratio = 1.5;
constexpr double goal_memory_mb = 150;

const QStringList repair_columns = {"维修单号", "维修日期", "维修项目", "规格型号", "数量",
                                    "报价",     "维修成本", "实收金额", "登记",     "联系人",
                                    "联系电话", "备注",     "录入员"};

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// 100,000 repair jobs spread over the working year 2012, written in one transaction.
bool write_repair_year(const QString& ledger, const QString& password)
{
    platform::Connection connection;
    if (!connection.open(ledger, password))
        return false;
    QStringList columns;
    QStringList marks;
    for (const QString& column : repair_columns) {
        columns << quoted(column);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO 维修记录表 (") +
                           columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const QStringList items = {"换屏", "清灰", "主板维修", "电池更换", "系统重装", "键盘更换"};
    const QStringList models = {"ThinkPad T420", "iPhone 4S", "Galaxy S3", "Inspiron 15",
                                "MacBook Air"};
    const QStringList clerks = {"店长", "小王", "小李"};

    platform::Transaction transaction(connection);
    const QDate first_day(2012, 1, 1);
    for (int i = 0; i < record_count; ++i) {
        const QDate day = first_day.addDays(i % 366);
        const double quote = 50 + (i % 97) * 5.5;
        const double cost = quote * 0.4;
        const QVariantList values = {
            QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0')),
            day.toString(Qt::ISODate),
            items[i % items.size()],
            models[i % models.size()],
            1 + i % 3,
            quote,
            cost,
            quote - (i % 7),
            i % 2,
            QStringLiteral("客户%1").arg(i % 5000),
            QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
            i % 4 == 0 ? QStringLiteral("加急，客户下午来取") : QString(),
            clerks[i % clerks.size()],
        };
        if (!connection.execute(insert, values))
            return false;
    }
    return transaction.commit();
}

// The same rows and columns as the 全年 view, read with the database's C interface and nothing
// else: the floor for any list of these rows.
qint64 plain_read_ms(sqlite3* db, int* rows_read)
{
    QStringList columns;
    for (const QString& column : repair_columns) columns << quoted(column);
    const QByteArray statement = (QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                                  QStringLiteral(" FROM 维修记录表 WHERE 维修日期 LIKE ?"))
                                     .toUtf8();
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, statement.constData(), -1, &select, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_text(select, 1, "%2012%", -1, SQLITE_STATIC);
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        // Every value is fetched, as a reader that shows it must: the text of the text
        // columns, the number of the others.
        for (int column = 0; column < repair_columns.size(); ++column) {
            if (sqlite3_column_type(select, column) == SQLITE_TEXT) {
                const unsigned char* text = sqlite3_column_text(select, column);
                bytes += std::size_t(sqlite3_column_bytes(select, column)) + (text ? 1 : 0);
            } else {
                bytes += std::size_t(sqlite3_column_double(select, column) != 0);
            }
        }
        ++rows;
    }
    sqlite3_finalize(select);
    const qint64 elapsed = timer.elapsed();
    *rows_read = bytes > 0 ? rows : 0;
    return elapsed;
}

long peak_memory_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class RepairListBench : public test::MainWindowFixture {};

TEST_F(RepairListBench, YearViewAgainstPlainRead)
{
    // The ledger is keyed at the program's own cost, not the tests' cheap one.
    platform::set_key_iterations(platform::program_key_iterations);
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(write_repair_year(ledger_path(), ledger_password()));
    std::printf("ledger with %d repair records written in %lld ms\n", record_count,
                static_cast<long long>(timer.elapsed()));

    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);
    switch_module(module_repair);
    main->ui->销售记录组合框->setCurrentIndex(0);  // 全年 (this loads the year once: a warm-up)
    platform::ReportListView* list = main->ui->维修记录列表;

    int plain_rows = 0;
    plain_read_ms(main->店铺数据库连接.handle(), &plain_rows);  // warm-up
    qint64 best_refresh = -1;
    qint64 best_plain = -1;
    for (int round = 0; round < timed_rounds; ++round) {
        const qint64 plain = plain_read_ms(main->店铺数据库连接.handle(), &plain_rows);
        timer.restart();
        refresh_current_module_list();
        const qint64 refresh = timer.elapsed();
        best_plain = best_plain < 0 ? plain : std::min(best_plain, plain);
        best_refresh = best_refresh < 0 ? refresh : std::min(best_refresh, refresh);
        std::printf("round %d: refresh_current_module_list %lld ms, plain sqlite3 read %lld ms\n",
                    round + 1, static_cast<long long>(refresh), static_cast<long long>(plain));
    }
    // The high-water mark of the loads alone, before the list's texts are made below.
    const long refresh_peak_kb = peak_memory_kb();
    ASSERT_EQ(list->list_model()->row_count(), record_count);
    ASSERT_EQ(plain_rows, record_count);
    ASSERT_FALSE(main->ui->销售记录标签->text().isEmpty());

    // A header click on the list as the load left it: only the clicked column's texts are made.
    timer.restart();
    sort_list_by_column(list, 5);  // 维修报价: many equal quotes
    const qint64 loaded_sort = timer.elapsed();

    // The list's own share: the same rows handed to the shown list again, in one step and
    // row by row as the profit loader does.
    platform::ReportListModel* model = list->list_model();
    const std::vector<QStringList> shown_rows = model->rows();
    timer.restart();
    model->set_rows(shown_rows);
    const qint64 refill = timer.elapsed();
    timer.restart();
    model->clear_rows();
    for (int row = 0; row < int(shown_rows.size()); ++row) {
        model->insert_row(row);
        for (int column = 0; column < shown_rows[std::size_t(row)].size(); ++column)
            model->set_cell(row, column, shown_rows[std::size_t(row)][column]);
    }
    const qint64 row_by_row = timer.elapsed();
    ASSERT_EQ(model->row_count(), record_count);

    timer.restart();
    sort_list_by_column(list, 5);  // 维修报价: many equal quotes
    const qint64 sort = timer.elapsed();

    const double ratio = best_plain > 0 ? double(best_refresh) / double(best_plain) : 0;
    std::printf("\n维修记录 / 全年, %d rows (best of %d, %s build)\n", record_count, timed_rounds,
                FIXTALLY_BENCH_BUILD_TYPE);
    std::printf("  refresh_current_module_list: %lld ms\n", static_cast<long long>(best_refresh));
    std::printf("  plain sqlite3 read:          %lld ms\n", static_cast<long long>(best_plain));
    std::printf("  ratio:                       %.2f (goal: at most %.1f) %s\n", ratio, goal_ratio,
                ratio <= goal_ratio ? "met" : "MISSED");
    std::printf("  list refill alone, set_rows: %lld ms\n", static_cast<long long>(refill));
    std::printf("  list refill row by row:      %lld ms\n", static_cast<long long>(row_by_row));
    std::printf("  header sort after the load:  %lld ms\n", static_cast<long long>(loaded_sort));
    std::printf("  header sort of the list:     %lld ms\n", static_cast<long long>(sort));
    std::printf("  summary line:                %s\n", qPrintable(main->ui->销售记录标签->text()));
    const double refresh_peak_mb = refresh_peak_kb / 1024.0;
    std::printf("  peak memory after the loads: %.1f MB (goal: under %.0f MB) %s\n",
                refresh_peak_mb, goal_memory_mb,
                refresh_peak_mb < goal_memory_mb ? "met" : "MISSED");
    std::printf("  peak memory (ru_maxrss):     %.1f MB\n", peak_memory_kb() / 1024.0);
}

}  // namespace
}  // namespace fixtally
