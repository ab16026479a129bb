#include "records/profit_charts.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "platform/database.h"
#include "records/profit_chart_labels.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace fixtally {

namespace {

constexpr double ladder_slack = 1e-7;

double ladder_step(double value, bool has_five_thousand)
{
    double step = 1000;
    bool times_five = true;  // 1000 -> 5000 -> 10000 -> 50000 -> ...
    while (value - step > ladder_slack) {
        const double next = step * (times_five ? 5 : 2);
        if (!std::isfinite(next))
            break;
        step = next;
        times_five = !times_five;
        if (step == 5000 && !has_five_thousand) {
            step = 10000;
            times_five = true;
        }
    }
    return step;
}

// The four month amounts as the charts name and colour them: series, slices and lines 0 to 3.
struct Figure {
    const char* name;
    QColor colour;
};
const std::array<Figure, 4> figures = {{
    {"开支金额", QColor(0xd9, 0x53, 0x4f)},
    {"维修纯利", QColor(0x3c, 0x9d, 0x4e)},
    {"配件进货", QColor(0x33, 0x7a, 0xb7)},
    {"利润估值", QColor(0xf0, 0xa2, 0x02)},
}};

std::array<double, 4> figure_values()
{
    return {period_expense_total, period_repair_income, period_parts_purchase,
            period_profit_estimate};
}

QString figure_name(std::size_t i)
{
    return QString::fromUtf8(figures[i].name);
}

// Value labels in a darker shade of their figure's colour, readable on the white plot area.
QColor label_colour(std::size_t i)
{
    return figures[i].colour.darker(140);
}

const QString yuan_unit = QStringLiteral("元(人民币)");

const QStringList month_names = {
    QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
    QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
    QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
    QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

QChart* new_chart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont title_font = chart->titleFont();
    title_font.setPointSize(11);
    title_font.setBold(true);
    chart->setTitleFont(title_font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// Puts the new chart into the view; the view does not delete the chart it held.
void show_in(QChartView* view, QChart* chart)
{
    QChart* previous = view->chart();
    view->setChart(chart);
    view->setRenderHint(QPainter::Antialiasing);
    delete previous;
}

QBarCategoryAxis* month_axis(const QStringList& categories)
{
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    axis->setTitleText(QStringLiteral("月份"));
    return axis;
}

// From `maximum` down to 0, or below it to the same ladder's step of the lowest value when
// that is negative, so that a loss shows below zero.
QValueAxis* amount_axis(double maximum, double lowest, bool has_five_thousand)
{
    auto* axis = new QValueAxis;
    const double minimum = lowest < 0 ? -ladder_step(-lowest, has_five_thousand) : 0;
    axis->setRange(minimum, maximum);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(std::max(maximum, -minimum) / 5);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(yuan_unit);
    return axis;
}

template <typename Series>
void add_on_axes(QChart* chart, const std::vector<Series*>& series, QAbstractAxis* x,
                 QAbstractAxis* y)
{
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (Series* one : series) {
        chart->addSeries(one);
        one->attachAxis(x);
        one->attachAxis(y);
    }
}

void draw_bar_chart()
{
    const std::array<double, 4> values = figure_values();
    auto* series = new QBarSeries;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        auto* set = new QBarSet(figure_name(i));
        set->append(values[i]);
        set->setColor(figures[i].colour);
        set->setLabelColor(label_colour(i));
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(13);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);

    const int period = selected_period();
    const QString period_text = selected_period_text();
    QChart* chart = new_chart(period_text + QStringLiteral("盈利柱状图"));
    const QString category =
        period >= 1 && period <= 12 ? month_names[period - 1] : QStringLiteral("全年");
    add_on_axes(chart, std::vector{series}, month_axis({category}),
                amount_axis(bar_axis_maximum(period_expense_total, period_repair_income),
                            *std::min_element(values.begin(), values.end()), true));
    show_in(profit_chart_view(ProfitChart::bar), chart);
    set_summary_line_text(period_text + QStringLiteral("店铺利润图表柱状分析图。"));
}

void draw_pie_chart()
{
    const std::array<double, 4> values = figure_values();
    auto* series = new QPieSeries;
    QStringList left_out;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        // A pie cannot show a loss: the slice is left out and the summary line says so.
        if (values[i] < 0) {
            left_out << figure_name(i) + amount_text(values[i]) + QStringLiteral("元");
            continue;
        }
        QPieSlice* slice = series->append(figure_name(i), values[i]);
        slice->setColor(figures[i].colour);
        slice->setLabel(figure_name(i) + u' ' + amount_text(values[i]) + yuan_unit);
        slice->setLabelVisible(values[i] > 0);
    }

    const QString period_text = selected_period_text();
    QChart* chart = new_chart(period_text + QStringLiteral("盈利饼形图"));
    chart->addSeries(series);
    show_in(profit_chart_view(ProfitChart::pie), chart);
    QString summary = period_text + QStringLiteral("店铺利润图表饼形分析图。");
    if (!left_out.isEmpty())
        summary += left_out.join(QStringLiteral("、")) + QStringLiteral("为负数，饼形图未画出。");
    set_summary_line_text(summary);
}

double largest_month_sum()
{
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("SELECT MAX(开支金额 + 维修金额) AS 总和最大 FROM 盈利情况表"));
    records.first();
    return records.read_number(QStringLiteral("总和最大"));
}

// A label shared by several lines belongs to none of their colours.
const QColor shared_label_colour(0x55, 0x55, 0x55);

QColor label_colour(const PointLabel& label)
{
    return label.lines.size() == 1 ? label_colour(std::size_t(label.lines.front()))
                                   : shared_label_colour;
}

// Each line's points where the chart draws them.
std::vector<std::vector<LinePoint>> drawn_points(QChart& chart,
                                                 const std::vector<QLineSeries*>& lines)
{
    std::vector<std::vector<LinePoint>> drawn;
    for (QLineSeries* line : lines) {
        std::vector<LinePoint>& points = drawn.emplace_back();
        for (const QPointF& value : line->points())
            points.push_back({value.y(), chart.mapToPosition(value, line)});
    }
    return drawn;
}

// Where a text item draws the digits of `text`, from its top left corner. The item's own box is
// the font's whole line, about twice as high as the digits: laid out by that box, labels showed
// their digits up to 24 pixels from their points, level with the labels of the points above.
QRectF ink_of(const QFontMetricsF& metrics, const QString& text)
{
    return metrics.tightBoundingRect(text).translated(0, metrics.ascent());
}

// Lays the labels out for the plot area as it is now, reusing the text items of the last layout.
void place_point_labels(QChart& chart, const std::vector<QLineSeries*>& lines,
                        std::vector<QGraphicsSimpleTextItem*>& items)
{
    QFont small_font;
    small_font.setPointSize(8);
    const QFontMetricsF metrics(small_font);
    const auto size_of = [&metrics](const QString& text) { return ink_of(metrics, text).size(); };
    const std::vector<PointLabel> labels =
        lay_out_point_labels(drawn_points(chart, lines), chart.plotArea(), size_of);

    while (items.size() > labels.size()) {
        delete items.back();
        items.pop_back();
    }
    while (items.size() < labels.size()) {
        auto* item = new QGraphicsSimpleTextItem(&chart);
        item->setFont(small_font);
        item->setZValue(1000);  // over the lines and their points
        items.push_back(item);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        items[i]->setText(labels[i].text);
        items[i]->setBrush(label_colour(labels[i]));
        items[i]->setPos(labels[i].rect.topLeft() - ink_of(metrics, labels[i].text).topLeft());
    }
}

// Qt's own point labels show six significant digits ("1.23457e+06") and lie over one another
// and over the lines, so the chart carries labels of its own, laid out again whenever the plot
// area changes.
void add_point_labels(QChart* chart, const std::vector<QLineSeries*>& lines)
{
    // The items are the chart's children; the chart deletes them and this connection with it.
    auto items = std::make_shared<std::vector<QGraphicsSimpleTextItem*>>();
    QObject::connect(chart, &QChart::plotAreaChanged, chart,
                     [chart, lines, items] { place_point_labels(*chart, lines, *items); });
    place_point_labels(*chart, lines, *items);
}

void draw_line_chart()
{
    const double maximum = line_axis_maximum(largest_month_sum());
    std::vector<QLineSeries*> lines(figures.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
        lines[i] = new QLineSeries;
        lines[i]->setName(figure_name(i));
        lines[i]->setPen(QPen(figures[i].colour, 2));
        lines[i]->setPointsVisible(true);
    }
    double lowest = 0;
    for (int month = 1; month <= 12; ++month) {
        // A month without a row reads four zeros.
        open_month_row(month);
        read_profit_row();
        const std::array<double, 4> values = figure_values();
        for (std::size_t i = 0; i < figures.size(); ++i) {
            lines[i]->append(month - 1, values[i]);
            lowest = std::min(lowest, values[i]);
        }
    }

    QChart* chart = new_chart(working_year + QStringLiteral("盈利曲线图"));
    add_on_axes(chart, lines, month_axis(month_names), amount_axis(maximum, lowest, false));
    add_point_labels(chart, lines);
    show_in(profit_chart_view(ProfitChart::line), chart);
    set_summary_line_text(working_year + QStringLiteral("店铺利润图表曲线分析图。"));
}

const QStringList chart_kinds = {QStringLiteral("柱状图"), QStringLiteral("饼形图"),
                                 QStringLiteral("曲线图")};

}  // namespace

double bar_axis_maximum(double expenses, double takings)
{
    const float value = float(double(float(expenses + takings)) * 0.8);
    return ladder_step(value, true);
}

double line_axis_maximum(double largest_month_sum)
{
    return ladder_step(largest_month_sum, false);
}

void draw_profit_chart()
{
    if (!profit_chart_view(ProfitChart::bar))
        return;  // no main window
    // Another window may have left its own mode behind (the ledger window's "打开" before the
    // reload of a newly opened ledger): the chart on show is then drawn, so that it and the
    // summary line never keep what they showed before.
    const auto shows = [](ProfitChart chart) { return !profit_chart_view(chart)->isHidden(); };
    const QString kind = chart_kinds.contains(record_window_mode) ? record_window_mode
                         : shows(ProfitChart::pie)                ? QStringLiteral("饼形图")
                         : shows(ProfitChart::line)               ? QStringLiteral("曲线图")
                                                                  : QStringLiteral("柱状图");
    if (kind == QStringLiteral("柱状图"))
        draw_bar_chart();
    else if (kind == QStringLiteral("饼形图"))
        draw_pie_chart();
    else
        draw_line_chart();
}

}  // namespace fixtally
