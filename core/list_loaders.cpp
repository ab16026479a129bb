/*
 * Fills the main window's report lists from the shared recordset 店铺记录集. An opener first runs a
 * query: a period filter for the four dated modules, a month or year match on 盈利情况表, or a whole
 * table. A load_ function then reads that recordset, hands its rows to a list whose cells are
 * formatted lazily, and writes the summary label. Along the way the loaders update the period_
 * amount globals, period_repair_cost and profit_list_row. Every load_ function relies on the
 * recordset having been opened just before it, and refresh_current_module_list picks the opener
 * and loader for the module and period shown now.
 */
#include "core/list_loaders.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/month_profit.h"
#include "core/window_openers.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/report_list.h"
#include "ui_main_window.h"

#include <array>
#include <functional>
#include <vector>

namespace fixtally {

// Sum of 维修成本 over the records that load_repair_list last loaded.
double period_repair_cost = 0;
// Row count of the profit list after its last fill; load_profit_year_list adds its two extra rows
// from here.
int profit_list_row = 0;

namespace {

using platform::number_to_text;
using platform::RecordRows;
using platform::Recordset;
using platform::ReportListView;

const QString separator = QStringLiteral("   |   ");
const QString yuan = QStringLiteral("元");

struct ListColumns {
    QStringList titles;
    QList<int> widths;
};

// Sets the titles and widths at the list's first use only, so that widths the user dragged
// survive a reload.
void prepare_columns(ReportListView* list, const ListColumns& columns)
{
    const platform::ReportListModel* model = list->list_model();
    // Titles are compared one by one; any difference in count or text resets titles and widths
    // together.
    bool same = model->column_count() == columns.titles.size();
    for (int i = 0; same && i < columns.titles.size(); ++i)
        same =
            model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == columns.titles[i];
    if (!same)
        list->set_columns(columns.titles, columns.widths);
}

// One column of a list: the cell text of a row of the selected records.
using CellText = std::function<QString(const RecordRows& rows, int row)>;

// Hands the shared recordset's rows to the list; each cell's text is made only when the list
// shows it (a reload of 100,000 rows stays quick). `cells` holds one CellText per column.
void fill_list(ReportListView* list, const ListColumns& columns, Recordset& records,
               std::vector<CellText> cells)
{
    // One CellText per title: the lazy callback picks cells by column number and makes no check of
    // its own.
    Q_ASSERT(cells.size() == std::size_t(columns.titles.size()));
    prepare_columns(list, columns);
    list->list_model()->set_lazy_rows(
        records.rows(), [cells = std::move(cells)](const RecordRows& rows, int row, int column) {
            return cells[std::size_t(column)](rows, row);
        });
    // The records are left past the last one, where a fill's walk over them always ended.
    while (!records.end_of_data()) records.next();
}

CellText text_cell(const Recordset& records, const QString& column)
{
    // The column index is looked up once, when the cell is made, so each cell call only reads by
    // index.
    return [column = records.column_index(column)](const RecordRows& r, int row) {
        return r.text(row, column);
    };
}

CellText integer_cell(const Recordset& records, const QString& column)
{
    return [column = records.column_index(column)](const RecordRows& r, int row) {
        return QString::number(r.integer(row, column));
    };
}

CellText number_cell(const Recordset& records, const QString& column)
{
    return [column = records.column_index(column)](const RecordRows& r, int row) {
        return number_to_text(r.number(row, column));
    };
}

// `yes` or `no` by the yes/no value of `column`.
CellText yesno_cell(const Recordset& records, const QString& column, const QString& yes,
                    const QString& no)
{
    // yes and no are captured by value, so the caller's strings need not outlive the cell.
    return [column = records.column_index(column), yes, no](const RecordRows& r, int row) {
        return r.yesno(row, column) ? yes : no;
    };
}

CellText sex_cell(const Recordset& records)
{
    return yesno_cell(records, QStringLiteral("性别"), QStringLiteral("男"), QStringLiteral("女"));
}

// The ledger keeps dates as "2012-04-05", with " 09:30:00" only when a time is set. A plain
// date is read straight from its text: a local date-time conversion per cell would dominate
// a sort of a long list by its date.
CellText date_cell(const Recordset& records, const QString& column)
{
    return [column = records.column_index(column)](const RecordRows& r, int row) {
        const QString text = r.text(row, column);
        // Example: "2012-04-05" gives QDate(2012, 4, 5) and goes to date_to_text. "2012-02-30"
        // fails isValid and, like any text with a time, goes through parse_iso_datetime.
        if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
            const QStringView view(text);
            const QDate date(view.left(4).toInt(), view.mid(5, 2).toInt(), view.mid(8, 2).toInt());
            if (date.isValid())
                return platform::date_to_text(date);
        }
        return platform::datetime_to_text(platform::parse_iso_datetime(text));
    };
}

QString period_text(const MainWindow& window)
{
    // The combo's text leads each dated summary and names the period shown.
    return window.ui->销售记录组合框->currentText();
}

QString count_text(const Recordset& records)
{
    return QString::number(records.record_count());
}

void set_summary(MainWindow& window, const QString& text)
{
    // One label serves every module, and each load overwrites it.
    window.ui->销售记录标签->setText(text);
}

int current_period()
{
    MainWindow* window = main_window();
    // -1 without a main window, which load_dated_module and the profit and chart blocks treat as
    // no period.
    return window ? window->ui->销售记录组合框->currentIndex() : -1;
}

// ---- period filters ----

struct Filter {
    QString condition;
    QVariantList values;
};

// Which stored dates (ISO text, a time only when set) belong to the period of the combo.
Filter period_filter(const QString& column, int period)
{
    // Period 0 is the working year: "2012" gives substr(column, 1, 5) = '2012-', which matches
    // every date of that year with or without a time.
    if (period == 0) {
        // Every dated record when no working year is set, as a match on nothing would.
        if (working_year.isEmpty())
            return {
                column + QStringLiteral(" IS NOT NULL AND ") + column + QStringLiteral(" <> ''"),
                {}};
        return {QStringLiteral("substr(") + column + QStringLiteral(", 1, 5) = ?"),
                {working_year + u'-'}};
    }
    // Periods 1 to 12 are months; the bounds and the condition come from month_bounds and
    // month_condition.
    if (period >= 1 && period <= 12) {
        const auto [first_day, last_day] = month_bounds(period);
        return {month_condition(column), {first_day, last_day}};
    }
    // 今天: today's month and day in the working year, whatever the current year is.
    const QDate today = platform::today();
    // Comparing only the first 10 characters lets entries that carry a time match the day as well.
    return {QStringLiteral("substr(") + column + QStringLiteral(", 1, 10) = ?"),
            {working_year_day(today.month(), today.day())}};
}

struct DatedModule {
    int module;
    const char* table;
    const char* date_column;
    void (*load)();
};

// Module, table, date column and loader for each dated tab. The table and column names go into the
// SQL as written here; only the values are bound.
const std::array<DatedModule, 4> dated_modules = {{
    {module_expense, "日常开支表", "开支日期", load_expense_list},
    {module_repair, "维修记录表", "维修日期", load_repair_list},
    {module_stockin, "配件入库表", "入库日期", load_stockin_list},
    {module_withdrawal, "配件领取表", "领取日期", load_withdrawal_list},
}};

void load_dated_module(const DatedModule& dated)
{
    const int period = current_period();
    // Indexes run 0 for the year, 1 to 12 for the months and 13 for the 今天 branch of
    // period_filter; anything else, -1 included, loads nothing.
    if (period < 0 || period > 13)
        return;
    const Filter filter = period_filter(QString::fromUtf8(dated.date_column), period);
    main_window()->店铺记录集.open(QStringLiteral("SELECT * FROM ") +
                                       QString::fromUtf8(dated.table) + QStringLiteral(" WHERE ") +
                                       filter.condition,
                                   filter.values);
    // The loader reads the recordset just opened, so the open must come first.
    dated.load();
}

// ---- month rows ----

// A year's month rows: the keys that hold `year_text` (the year and "年") anywhere, so an
// empty working year lists every month row.
void open_year_rows(const QString& year_text)
{
    // The year text is bound as a parameter, and instr finds it at any position in 统计年月.
    main_window()->店铺记录集.open(
        QStringLiteral("SELECT * FROM 盈利情况表 WHERE instr(统计年月, ?) > 0"), {year_text});
}

// The current record's four amounts into the four month amounts (0 without a record).
void read_month_amounts(const Recordset& records)
{
    period_expense_total = records.read_number(QStringLiteral("开支金额"));
    period_repair_income = records.read_number(QStringLiteral("维修金额"));
    period_parts_purchase = records.read_number(QStringLiteral("配件进货金额"));
    period_profit_estimate = records.read_number(QStringLiteral("店铺利润估值"));
}

// Adds up the four amounts of every row the shared recordset holds.
void sum_month_amounts(Recordset& records)
{
    // These replace the amounts already held rather than add to them.
    period_expense_total = records.sum_of(QStringLiteral("开支金额"));
    period_repair_income = records.sum_of(QStringLiteral("维修金额"));
    period_parts_purchase = records.sum_of(QStringLiteral("配件进货金额"));
    period_profit_estimate = records.sum_of(QStringLiteral("店铺利润估值"));
}

QStringList month_amount_cells()
{
    return {number_to_text(period_expense_total), number_to_text(period_repair_income),
            number_to_text(period_parts_purchase), number_to_text(period_profit_estimate)};
}

bool on_module(int module)
{
    return current_module() == module;
}

}  // namespace

void refresh_current_module_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    // Each block tests the current tab (and period) on its own.
    for (const DatedModule& dated : dated_modules) {
        if (on_module(dated.module))
            load_dated_module(dated);
    }
    // Period 13 matches neither branch, so the profit tab and the chart keep what they showed.
    if (on_module(module_profit)) {
        if (current_period() == 0) {
            // Year view: the working year's month rows plus a totals row.
            load_profit_year_list();
        } else if (const int month = current_period(); month >= 1 && month <= 12) {
            open_month_row(month);
            load_profit_list();
        }
    }
    // Stock, contacts and employees ignore the period and reload their whole table.
    if (on_module(module_stock)) {
        open_stock_table();
        load_stock_list();
    }
    if (on_module(module_contact)) {
        open_contact_table();
        load_contact_list();
    }
    if (on_module(module_employee)) {
        open_employee_table();
        load_employee_list();
    }
    if (on_module(module_chart)) {
        if (current_period() == 0) {
            sum_year_chart_totals();
        } else if (const int month = current_period(); month >= 1 && month <= 12) {
            // The month row is opened and its amounts are read into the period globals before the
            // chart is drawn.
            open_month_row(month);
            read_profit_row();
            draw_profit_chart();
        }
    }
}

void sum_year_chart_totals()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    // The sums replace the four period amounts before the chart is drawn.
    open_year_rows(working_year + QStringLiteral("年"));
    sum_month_amounts(window->店铺记录集);
    draw_profit_chart();
}

void open_month_row(int month)
{
    if (MainWindow* window = main_window())
        window->店铺记录集.open(QStringLiteral("SELECT * FROM 盈利情况表 WHERE 统计年月 = ?"),
                                {month_key(month)});
}

void read_profit_row()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    // Only the first matching row is read.
    window->店铺记录集.first();
    read_month_amounts(window->店铺记录集);
}

void load_expense_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // The total is taken before the fill, which leaves the recordset at its end.
    period_expense_total = records.sum_of(QStringLiteral("开支金额"));
    fill_list(
        window->ui->日常开支列表,
        {{"序号", "开支日期", "开支项目", "开支金额", "备注", "操作员"},
         {50, 110, 200, 100, 250, 85}},
        records,
        {integer_cell(records, QStringLiteral("序号")),
         date_cell(records, QStringLiteral("开支日期")),
         text_cell(records, QStringLiteral("开支项目")),
         number_cell(records, QStringLiteral("开支金额")),
         text_cell(records, QStringLiteral("备注")), text_cell(records, QStringLiteral("操作员"))});
    // Example: the period text, 开支金额：X元, the separator, then 日常开支：共N条记录, where N is the record
    // count.
    set_summary(*window, period_text(*window) + QStringLiteral("开支金额：") +
                             number_to_text(period_expense_total) + yuan + separator +
                             QStringLiteral("日常开支：共") + count_text(records) +
                             QStringLiteral("条记录"));
}

void load_repair_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // Both totals restart at 0, so a recordset without rows reports 0 for each.
    period_repair_income = 0;
    period_repair_cost = 0;
    // Column indexes are found once, outside the walk.
    const int cost = records.column_index(QStringLiteral("维修成本"));
    const int takings = records.column_index(QStringLiteral("实收金额"));
    for (records.first(); !records.end_of_data(); records.next()) {
        period_repair_cost += records.read_number(cost);
        period_repair_income += records.read_number(takings);
    }
    // Titles differ from the column names: 维修报价 shows 报价, 维修利润 shows 实收金额, and 登记 shows 已出货 for 1
    // and 登记中 for 0.
    fill_list(
        window->ui->维修记录列表,
        {{"维修单号", "维修日期", "维修项目", "规格型号", "数量", "维修报价", "维修成本",
          "维修利润", "登记", "联系人", "联系电话", "备注", "录入员"},
         {95, 110, 150, 150, 50, 80, 80, 80, 60, 85, 100, 150, 85}},
        records,
        {text_cell(records, QStringLiteral("维修单号")),
         date_cell(records, QStringLiteral("维修日期")),
         text_cell(records, QStringLiteral("维修项目")),
         text_cell(records, QStringLiteral("规格型号")),
         integer_cell(records, QStringLiteral("数量")),
         number_cell(records, QStringLiteral("报价")),
         number_cell(records, QStringLiteral("维修成本")),
         number_cell(records, QStringLiteral("实收金额")),
         yesno_cell(records, QStringLiteral("登记"), QStringLiteral("已出货"),
                    QStringLiteral("登记中")),
         text_cell(records, QStringLiteral("联系人")),
         text_cell(records, QStringLiteral("联系电话")), text_cell(records, QStringLiteral("备注")),
         text_cell(records, QStringLiteral("录入员"))});
    // 维修利润金额 reports period_repair_income, the 实收金额 total.
    set_summary(*window, period_text(*window) + QStringLiteral("维修成本金额：") +
                             number_to_text(period_repair_cost) + yuan + separator +
                             QStringLiteral("维修利润金额：") +
                             number_to_text(period_repair_income) + yuan + separator +
                             QStringLiteral("维修记录：共") + count_text(records) +
                             QStringLiteral("条记录"));
}

void load_stockin_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // The purchase total stays local; no global keeps it.
    const double purchases = records.sum_of(QStringLiteral("总金额"));
    fill_list(
        window->ui->配件入库列表,
        {{"序号", "入库日期", "配件名称", "入库数量", "单价", "总金额", "录入员", "备注"},
         {50, 110, 150, 70, 85, 85, 85, 150}},
        records,
        {integer_cell(records, QStringLiteral("序号")),
         date_cell(records, QStringLiteral("入库日期")),
         text_cell(records, QStringLiteral("配件名称")),
         integer_cell(records, QStringLiteral("入库数量")),
         number_cell(records, QStringLiteral("单价")),
         number_cell(records, QStringLiteral("总金额")),
         text_cell(records, QStringLiteral("录入员")), text_cell(records, QStringLiteral("备注"))});
    set_summary(*window, period_text(*window) + QStringLiteral("配件进货金额：") +
                             number_to_text(purchases) + yuan + separator +
                             QStringLiteral("配件入库：共") + count_text(records) +
                             QStringLiteral("条记录"));
}

void load_withdrawal_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // Withdrawals carry no amount, so the summary gives only the count.
    fill_list(
        window->ui->配件领取列表,
        {{"序号", "领取日期", "领取员工", "配件名称", "领取数量", "录入员", "备注"},
         {50, 110, 100, 150, 100, 100, 190}},
        records,
        {integer_cell(records, QStringLiteral("序号")),
         date_cell(records, QStringLiteral("领取日期")),
         text_cell(records, QStringLiteral("领取员工")),
         text_cell(records, QStringLiteral("配件名称")),
         integer_cell(records, QStringLiteral("领取数量")),
         text_cell(records, QStringLiteral("录入员")), text_cell(records, QStringLiteral("备注"))});
    set_summary(*window, period_text(*window) + QStringLiteral("配件领取：共") +
                             count_text(records) + QStringLiteral("条记录"));
}

void load_profit_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // The amounts hold the last row's figures afterwards (and stay as they were without one).
    for (records.first(); !records.end_of_data(); records.next()) read_month_amounts(records);
    fill_list(window->ui->盈利情况列表,
              {{"统计年月", "开支金额", "维修纯利", "配件进货金额", "店铺利润估值"},
               {110, 150, 150, 150, 160}},
              records,
              {text_cell(records, QStringLiteral("统计年月")),
               number_cell(records, QStringLiteral("开支金额")),
               number_cell(records, QStringLiteral("维修金额")),
               number_cell(records, QStringLiteral("配件进货金额")),
               number_cell(records, QStringLiteral("店铺利润估值"))});
    // Read after the fill: the number of month rows the list holds now.
    profit_list_row = window->ui->盈利情况列表->list_model()->row_count();
    set_summary(*window, period_text(*window) + QStringLiteral("店铺利润统计情况表。"));
}

void load_profit_year_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    // The year text is kept in period_scratch as well as used for the query.
    period_scratch = working_year + QStringLiteral("年");
    open_year_rows(period_scratch);
    // load_profit_list leaves the last month's amounts; sum_month_amounts then overwrites them
    // with the year's totals.
    load_profit_list();
    sum_month_amounts(window->店铺记录集);

    platform::ReportListModel* model = window->ui->盈利情况列表->list_model();
    // A blank row goes after the month rows and the totals row after that: with 12 month rows the
    // blank row is at 12, the totals at 13, and profit_list_row ends at 13.
    model->insert_row(profit_list_row);
    ++profit_list_row;
    model->insert_row(profit_list_row);
    // Five cells: the label, then the expense, repair, purchase and profit totals in the list's
    // column order.
    const QStringList totals = QStringList{QStringLiteral("全年合计：")} + month_amount_cells();
    for (int column = 0; column < totals.size(); ++column)
        model->set_cell(profit_list_row, column, totals[column]);
}

void load_stock_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // Every group sees the stock's total value; only 管理员 sees prices. The group is the one
    // of this load: the list keeps showing what it showed when it was filled.
    const bool shows_prices = current_user_rights == 1;
    const int count = records.column_index(QStringLiteral("配件库存数量"));
    const int price = records.column_index(QStringLiteral("配件进货价"));
    double stock_value = 0;
    // Every row counts toward the total, whatever the group: 3 in stock at 12.5 adds 37.5.
    for (records.first(); !records.end_of_data(); records.next())
        stock_value += records.read_integer(count) * records.read_number(price);
    // Used for both price columns when prices are hidden: empty text on every row.
    const CellText hidden = [](const RecordRows&, int) { return QString(); };
    const CellText value = [count, price](const RecordRows& r, int row) {
        // Each row's value is worked out again when shown: the integer count times the price.
        return number_to_text(r.integer(row, count) * r.number(row, price));
    };
    fill_list(
        window->ui->配件库存列表,
        {{"配件名称", "配件库存数量", "配件进货单价", "配件进货总金额"}, {300, 100, 180, 150}},
        records,
        {text_cell(records, QStringLiteral("配件名称")),
         integer_cell(records, QStringLiteral("配件库存数量")),
         shows_prices ? number_cell(records, QStringLiteral("配件进货价")) : hidden,
         shows_prices ? value : hidden});
    // Stock, contacts and employees put no period text in their summary.
    set_summary(*window, QStringLiteral("配件库存：共") + count_text(records) +
                             QStringLiteral("条记录") + separator +
                             QStringLiteral("配件库存总金额：") + number_to_text(stock_value) +
                             yuan);
}

void load_contact_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    fill_list(
        window->ui->通讯录列表,
        {{"序号", "录入日期", "姓名", "通讯类别", "性别", "联系电话", "住址", "录入员"},
         {50, 110, 100, 150, 50, 100, 200, 100}},
        records,
        {integer_cell(records, QStringLiteral("序号")),
         date_cell(records, QStringLiteral("录入时间")), text_cell(records, QStringLiteral("姓名")),
         text_cell(records, QStringLiteral("通讯类别")), sex_cell(records),
         text_cell(records, QStringLiteral("联系电话")), text_cell(records, QStringLiteral("住址")),
         text_cell(records, QStringLiteral("录入员"))});
    set_summary(*window,
                QStringLiteral("通讯录：共") + count_text(records) + QStringLiteral("条记录"));
}

void load_employee_list()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    Recordset& records = window->店铺记录集;
    // The fourth title reads 职员分类 while its cells come from 员工分类.
    fill_list(
        window->ui->员工信息列表,
        {{"序号", "入职时间", "姓名", "职员分类", "性别", "年龄", "身份证号码", "住址", "学历",
          "手机", "电话", "QQ", "邮箱", "录入员"},
         {40, 110, 100, 85, 50, 50, 150, 200, 60, 110, 110, 110, 200, 100}},
        records,
        {integer_cell(records, QStringLiteral("序号")),
         date_cell(records, QStringLiteral("入职时间")), text_cell(records, QStringLiteral("姓名")),
         text_cell(records, QStringLiteral("员工分类")), sex_cell(records),
         integer_cell(records, QStringLiteral("年龄")),
         text_cell(records, QStringLiteral("身份证号码")),
         text_cell(records, QStringLiteral("住址")), text_cell(records, QStringLiteral("学历")),
         text_cell(records, QStringLiteral("手机")), text_cell(records, QStringLiteral("电话")),
         text_cell(records, QStringLiteral("QQ")), text_cell(records, QStringLiteral("邮箱")),
         text_cell(records, QStringLiteral("录入员"))});
    set_summary(*window,
                QStringLiteral("员工信息：共") + count_text(records) + QStringLiteral("条记录"));
}

void open_stock_table()
{
    // Loads the whole table, with no filter, for the loader that follows.
    if (MainWindow* window = main_window())
        window->店铺记录集.open_table(QStringLiteral("配件名称表"));
}

void open_contact_table()
{
    if (MainWindow* window = main_window())
        window->店铺记录集.open_table(QStringLiteral("通讯记录表"));
}

void open_employee_table()
{
    if (MainWindow* window = main_window())
        window->店铺记录集.open_table(QStringLiteral("员工信息表"));
}

}  // namespace fixtally
