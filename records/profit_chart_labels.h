#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace fixtally {

// The value labels of the line chart, laid out apart from the chart itself: where the points are
// drawn goes in, where each label goes comes out. The chart and its tests use the same layout.

// One point of one line: the value it shows and where it is drawn.
struct LinePoint {
    double value;
    QPointF at;
};

// An amount as the charts label it: the program's number text, at most 13 significant digits.
QString amount_text(double value);

// The label of one point, shared by every line whose value there shows the same text.
struct PointLabel {
    int point;  // the index along the lines (the month)
    double value;
    QString text;            // amount_text(value)
    std::vector<int> lines;  // the lines with this text at this point, in line order
    QPointF at;              // where the point is drawn
    QRectF rect;             // where the label goes, in the points' coordinates
};

// The size of what a label of this text paints on the chart (its digits, not the font's line).
using LabelSize = std::function<QSizeF(const QString& text)>;

// The furthest a label's nearest edge may be from its point.
constexpr qreal label_reach = 20;

// lines[i][p] is point p of line i. A point outside `plot_area` gets no label. Each label goes
// beside its point, within `label_reach`, inside the plot area and clear of every line, point
// and other label; where no place nearby is clear, it takes the one that covers least.
std::vector<PointLabel> lay_out_point_labels(const std::vector<std::vector<LinePoint>>& lines,
                                             const QRectF& plot_area, const LabelSize& size_of);

// Whether the segment from a to b touches the rectangle (its edges count).
bool segment_meets_rect(const QPointF& a, const QPointF& b, const QRectF& rect);

}  // namespace fixtally
