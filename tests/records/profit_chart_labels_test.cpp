#include "records/profit_chart_labels.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "platform/conversions.h"
#include "support/profit_fixture.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace fixtally {
namespace {

using Lines = std::vector<std::vector<LinePoint>>;

QString text_of(double value)
{
    return platform::number_to_text(value);
}

// A label as the user reads it: its text and where it is.
struct ShownLabel {
    QString text;
    QRectF rect;
};

qreal distance(const QRectF& rect, const QPointF& at)
{
    const qreal dx = std::max({rect.left() - at.x(), 0.0, at.x() - rect.right()});
    const qreal dy = std::max({rect.top() - at.y(), 0.0, at.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

// The radius of the dot the chart draws at each point.
constexpr qreal dot_radius = 3;

// Every label inside the plot area, crossed by no line, on no point's dot, within reach of a
// point of its value, and clear of every other label.
void expect_readable(const std::vector<ShownLabel>& labels, const Lines& lines,
                     const QRectF& plot_area)
{
    for (std::size_t a = 0; a < labels.size(); ++a) {
        const ShownLabel& label = labels[a];
        const std::string text = label.text.toStdString();
        EXPECT_TRUE(plot_area.contains(label.rect)) << text;
        qreal nearest = std::numeric_limits<qreal>::infinity();
        for (const std::vector<LinePoint>& line : lines)
            for (std::size_t p = 0; p < line.size(); ++p) {
                const qreal off_point = distance(label.rect, line[p].at);
                EXPECT_GE(off_point, dot_radius) << text << " on point " << p;
                if (text_of(line[p].value) == label.text)
                    nearest = std::min(nearest, off_point);
                if (p + 1 < line.size()) {
                    EXPECT_FALSE(segment_meets_rect(line[p].at, line[p + 1].at, label.rect))
                        << text << " on the line from point " << p;
                }
            }
        EXPECT_LE(nearest, label_reach) << text;
        for (std::size_t b = a + 1; b < labels.size(); ++b)
            EXPECT_FALSE(label.rect.intersects(labels[b].rect))
                << text << " over " << labels[b].text.toStdString();
    }
}

// ---- a segment against a rectangle ----

struct SegmentCase {
    const char* name;
    QPointF a;
    QPointF b;
    bool meets;
};

void PrintTo(const SegmentCase& c, std::ostream* out)
{
    *out << c.name;
}

class SegmentMeetsRectTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentMeetsRectTest, OnTheRectangleFrom10To30Across10To20Down)
{
    const QRectF rect(10, 10, 20, 10);
    EXPECT_EQ(segment_meets_rect(GetParam().a, GetParam().b, rect), GetParam().meets);
    EXPECT_EQ(segment_meets_rect(GetParam().b, GetParam().a, rect), GetParam().meets);
}

INSTANTIATE_TEST_SUITE_P(Cases, SegmentMeetsRectTest,
                         ::testing::Values(SegmentCase{"Through", {0, 15}, {40, 15}, true},
                                           SegmentCase{"Above", {0, 5}, {40, 5}, false},
                                           SegmentCase{"EndsInside", {0, 0}, {15, 15}, true},
                                           SegmentCase{"WhollyInside", {12, 12}, {28, 18}, true},
                                           SegmentCase{"StopsShort", {0, 15}, {9.9, 15}, false},
                                           SegmentCase{"PastTheCorner", {25, 0}, {35, 12}, false},
                                           SegmentCase{"TouchesTheCorner", {20, 0}, {40, 20}, true},
                                           SegmentCase{"AlongAnEdge", {0, 20}, {40, 20}, true},
                                           SegmentCase{"DownThrough", {15, 0}, {15, 30}, true},
                                           SegmentCase{"DownBeside", {35, 0}, {35, 30}, false},
                                           SegmentCase{"PointInside", {12, 12}, {12, 12}, true},
                                           SegmentCase{"PointOutside", {5, 5}, {5, 5}, false}),
                         [](const ::testing::TestParamInfo<SegmentCase>& info) {
                             return info.param.name;
                         });

// ---- the layout on its own ----

// A plot area of 600 x 300 with its value axis from -1000 at the bottom to 5000 at the top;
// point p is drawn at x = 50 + 100 p. Labels are 7 pixels a character, 12 high.
const QRectF plot_area(0, 0, 600, 300);

Lines drawn(const std::vector<std::vector<double>>& values)
{
    Lines lines;
    for (const std::vector<double>& line_values : values) {
        std::vector<LinePoint>& line = lines.emplace_back();
        for (std::size_t p = 0; p < line_values.size(); ++p)
            line.push_back(
                {line_values[p], QPointF(50 + 100 * qreal(p), 250 - line_values[p] / 20)});
    }
    return lines;
}

QSizeF label_size(const QString& text)
{
    return QSizeF(7 * qreal(text.size()), 12);
}

std::vector<ShownLabel> shown(const std::vector<PointLabel>& labels)
{
    std::vector<ShownLabel> shown;
    for (const PointLabel& label : labels) shown.push_back({label.text, label.rect});
    return shown;
}

struct SharingCase {
    const char* name;
    std::vector<double> middle;                  // the four lines' values at point 1
    std::vector<std::vector<int>> shared_lines;  // the lines of each label at point 1
};

void PrintTo(const SharingCase& c, std::ostream* out)
{
    *out << c.name;
}

class EqualValuesTest : public ::testing::TestWithParam<SharingCase> {};

TEST_P(EqualValuesTest, ShareOneLabelAtOnePoint)
{
    std::vector<std::vector<double>> values;
    for (std::size_t i = 0; i < 4; ++i)
        values.push_back({400 + 1000 * double(i), GetParam().middle[i], 300 + 1000 * double(i)});
    const Lines lines = drawn(values);

    const std::vector<PointLabel> labels = lay_out_point_labels(lines, plot_area, label_size);

    std::vector<std::vector<int>> at_middle;
    for (const PointLabel& label : labels) {
        if (label.point == 1)
            at_middle.push_back(label.lines);
        else
            EXPECT_EQ(label.lines.size(), 1u) << "point " << label.point;
    }
    EXPECT_EQ(at_middle, GetParam().shared_lines);
    EXPECT_EQ(labels.size(), 8 + GetParam().shared_lines.size());
    expect_readable(shown(labels), lines, plot_area);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EqualValuesTest,
    ::testing::Values(
        SharingCase{"AllZero", {0, 0, 0, 0}, {{0, 1, 2, 3}}},
        SharingCase{"TwoPairs", {1000, 3000, 1000, 3000}, {{0, 2}, {1, 3}}},
        SharingCase{"ThreeOfFour", {-500, 2000, -500, -500}, {{0, 2, 3}, {1}}},
        SharingCase{"CloseButNotEqual", {1000, 1000.01, 3000, 4000}, {{0}, {1}, {2}, {3}}},
        // 30.299999999999997 and 30.3 both read "30.3".
        SharingCase{"EqualTexts", {10.1 + 20.2, 3000, 30.3, 4000}, {{0, 2}, {1}, {3}}}),
    [](const ::testing::TestParamInfo<SharingCase>& info) { return info.param.name; });

struct ClearCase {
    const char* name;
    std::vector<std::vector<double>> values;
};

void PrintTo(const ClearCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClearLayoutTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearLayoutTest, LabelsSitBesideTheirPointsClearOfLinesAndOfOneAnother)
{
    const Lines lines = drawn(GetParam().values);

    const std::vector<PointLabel> labels = lay_out_point_labels(lines, plot_area, label_size);

    expect_readable(shown(labels), lines, plot_area);
    for (const PointLabel& label : labels)
        EXPECT_EQ(label.at,
                  lines.at(std::size_t(label.lines.front())).at(std::size_t(label.point)).at);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearLayoutTest,
    ::testing::Values(
        // All four lines on zero along the bottom of the axis's positive part, then rising.
        ClearCase{"AMonthOfZerosBetweenBusyMonths",
                  {{1260, 0, 1500, 1300},
                   {4480, 0, 4880, 4720},
                   {1250, 0, 1500, 1340},
                   {3220, 0, 3380, 3420}}},
        // A loss below the lines of the other figures, lines crossing between the points.
        ClearCase{"ALossAndCrossingLines",
                  {{3200, 1050, 1140, 1860},
                   {0, 2100, 4160, 5000},
                   {1050, 1050, 1100, 1900},
                   {-800, 1050, 3020, 3140}}},
        // Four values within a label's height of each other at every point.
        ClearCase{"CloseValues",
                  {{1260, 1100, 1330, 1500},
                   {1250, 1140, 1320, 1440},
                   {1300, 1120, 1350, 1480},
                   {1200, 1080, 1300, 1460}}},
        // A valley of one line just above the place over a peak of the other.
        ClearCase{"OffAnotherLinesPoint", {{0, 2000, 0}, {4390, 2390, 4390}}},
        // Values on the axis's maximum and minimum: the labels turn inwards.
        ClearCase{"OnTheEdges", {{5000, -1000, 5000}, {-1000, 5000, -1000}}}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

TEST(PointLabelLayoutTest, APointOffThePlotAreaOrNotANumberHasNoLabel)
{
    Lines lines = drawn({{1000, 9000, 1000}, {2000, 2000, 2000}});
    lines[1][2].value = std::numeric_limits<double>::quiet_NaN();
    lines[1][2].at = QPointF(std::numeric_limits<qreal>::quiet_NaN(), 0);

    const std::vector<PointLabel> labels = lay_out_point_labels(lines, plot_area, label_size);

    std::vector<std::pair<int, double>> labelled;
    for (const PointLabel& label : labels) labelled.emplace_back(label.point, label.value);
    EXPECT_EQ(labelled,
              (std::vector<std::pair<int, double>>{{0, 1000}, {0, 2000}, {1, 2000}, {2, 1000}}));
    EXPECT_TRUE(lay_out_point_labels({}, plot_area, label_size).empty());
    EXPECT_TRUE(lay_out_point_labels({{}, {}}, plot_area, label_size).empty());
}

TEST(PointLabelLayoutTest, WithoutRoomEachValueStillHasOneLabelNearItsPoint)
{
    // Labels wider than the plot area.
    const QRectF narrow(0, 0, 40, 40);
    const Lines lines = {{{1234567, {10, 20}}, {7654321, {30, 10}}},
                         {{1234567, {10, 20}}, {1, {30, 30}}}};

    const std::vector<PointLabel> labels =
        lay_out_point_labels(lines, narrow, [](const QString&) { return QSizeF(80, 12); });

    ASSERT_EQ(labels.size(), 3u);
    for (const PointLabel& label : labels) EXPECT_LE(distance(label.rect, label.at), label_reach);
}

// ---- the labels on the line chart ----

struct ChartCase {
    const char* name;
    std::vector<std::pair<QString, std::array<double, 4>>> rows;  // month key, the four figures
    QStringList must_show;
    int view_height = 0;  // the chart's height on screen; 0 for the window's own
};

void PrintTo(const ChartCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineChartLabelTest : public test::ProfitFixture,
                           public ::testing::WithParamInterface<ChartCase> {
protected:
    QChart* open_line_chart()
    {
        prepare();
        for (const auto& [key, figures] : GetParam().rows)
            month_row(key, figures[0], figures[1], figures[2], figures[3]);
        if (HasFailure() || !open_window())
            return nullptr;
        switch_module(module_chart);
        QTest::mouseClick(window->ui->销售记录删除, Qt::LeftButton);  // 曲线图
        QChartView* view = window->ui->图表分析曲线图;
        if (GetParam().view_height > 0)
            view->resize(view->width(), GetParam().view_height);
        QApplication::processEvents();
        return view->chart();
    }

    // The pixels a text item paints, in its parent's coordinates: what the reader sees of it.
    static QRectF painted(QGraphicsSimpleTextItem* item)
    {
        const QRect box = item->boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-box.topLeft());
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
        painter.end();
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    ink |= QRect(x, y, 1, 1);
        return item->mapRectToParent(QRectF(ink.translated(box.topLeft())));
    }

    // The value labels the line chart shows, where the chart shows their digits.
    static std::vector<ShownLabel> point_labels(QChart* chart)
    {
        std::vector<ShownLabel> labels;
        for (QGraphicsItem* item : chart->childItems())
            if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) {
                EXPECT_TRUE(text->isVisible()) << text->text().toStdString();
                labels.push_back({text->text(), painted(text)});
            }
        return labels;
    }

    // Each point of each line where the chart draws it.
    static Lines drawn_lines(QChart* chart)
    {
        Lines lines;
        for (QAbstractSeries* series : chart->series()) {
            std::vector<LinePoint>& line = lines.emplace_back();
            for (const QPointF& point : qobject_cast<QLineSeries*>(series)->points())
                line.push_back({point.y(), chart->mapToPosition(point, series)});
        }
        return lines;
    }
};

// Months of zeros between busy months, a loss, and lines crossing close to one another's points.
const ChartCase busy_year = {"ZerosLossAndCrossingLines",
                             {{"2012年1月", {1260, 4480, 1250, 3220}},
                              {"2012年2月", {3200, 0, 1050, -3200}},
                              {"2012年4月", {1050, 2100, 1050, 1050}},
                              {"2012年5月", {1140, 4160, 1100, 3020}},
                              {"2012年6月", {1860, 5840, 1900, 3980}},
                              {"2012年7月", {1500, 1600, 1550, 100}}},
                             {"-3200", "1050", "0", "1260", "1250"}};

TEST_P(LineChartLabelTest, OneLabelPerValueOfAMonthBesideItsPointClearOfLines)
{
    QChart* chart = open_line_chart();
    ASSERT_TRUE(chart);
    ASSERT_FALSE(chart->plotArea().isEmpty());
    const Lines lines = drawn_lines(chart);
    ASSERT_EQ(lines.size(), 4u);

    QStringList expected;
    for (std::size_t p = 0; p < 12; ++p) {
        QSet<QString> values;
        for (const std::vector<LinePoint>& line : lines) values << text_of(line.at(p).value);
        expected << values.values();
    }
    const std::vector<ShownLabel> labels = point_labels(chart);
    QStringList texts;
    for (const ShownLabel& label : labels) texts << label.text;
    expected.sort();
    texts.sort();
    EXPECT_EQ(texts, expected);
    for (const QString& text : GetParam().must_show)
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    for (const QString& text : texts) EXPECT_FALSE(text.contains(u'e')) << text.toStdString();

    expect_readable(labels, lines, chart->plotArea());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineChartLabelTest,
    ::testing::Values(
        ChartCase{"CloseValues",
                  {{"2012年12月", {400, 364, 0, -36}}, {"2012年11月", {80, 0, 0, 80}}},
                  {"400", "364", "80", "-36"}},
        ChartCase{"LargeFigures",
                  {{"2012年6月", {1234567, 2000, 1234.5, -1232567}},
                   {"2012年7月", {1234000, 1230000, 0, -4000}},
                   {"2012年12月", {400, 364, 0, -36}}},
                  {"1234567", "1234.5", "-1232567", "1230000"}},
        // Expenses of 10.1 and 20.2 against a stock-in of 30.3: one "30.3"; on a
        // taller chart the zeros' label finds room only above the 30.3 point.
        ChartCase{
            "SumsReadingAlike", {{"2012年6月", {10.1 + 20.2, 0, 30.3, 0}}}, {"30.3", "0"}, 660},
        busy_year),
    [](const ::testing::TestParamInfo<ChartCase>& info) { return info.param.name; });

// Writes the busy year's bar and pie charts of the whole year and its line chart, one below the
// other, to the PNG named by the environment variable FIXTALLY_SCREENSHOT (the picture in
// docs/); skipped without it.
class LineChartScreenshot : public LineChartLabelTest {};

TEST_P(LineChartScreenshot, Screenshot)
{
    const QByteArray target = qgetenv("FIXTALLY_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "FIXTALLY_SCREENSHOT is not set";
    ASSERT_TRUE(open_line_chart());
    Ui::MainWindow& ui = *window->ui;
    ui.销售记录组合框->setCurrentIndex(0);  // 全年
    // The line chart higher than the others: its axis runs from the loss below zero up.
    struct Shot {
        QPushButton* button;
        QChartView* view;
        int height;
    };
    const std::vector<Shot> shots = {{ui.销售记录添加, ui.图表柱状图控件, 360},
                                     {ui.销售记录修改, ui.图表分析饼形图控件, 360},
                                     {ui.销售记录删除, ui.图表分析曲线图, 520}};
    const int width = 760;
    QImage picture(width, 360 + 360 + 520, QImage::Format_RGB32);
    QPainter painter(&picture);
    int top = 0;
    for (const Shot& shot : shots) {
        QTest::mouseClick(shot.button, Qt::LeftButton);
        shot.view->setGeometry(QRect(shot.view->pos(), QSize(width, shot.height)));
        QApplication::processEvents();
        painter.drawPixmap(0, top, shot.view->grab());
        top += shot.height;
    }
    painter.end();
    ASSERT_TRUE(picture.save(QString::fromLocal8Bit(target)));
}

INSTANTIATE_TEST_SUITE_P(Picture, LineChartScreenshot, ::testing::Values(busy_year));

}  // namespace
}  // namespace fixtally
