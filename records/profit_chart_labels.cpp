#include "records/profit_chart_labels.h"

#include "platform/conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace fixtally {

namespace {

constexpr qreal line_clearance = 2;  // half the line's pen and a pixel of air
constexpr qreal marker_radius = 4;   // the dot drawn at each point, with a pixel of air

// A side of a point where a label may go: the direction it moves off the point in, and, for a
// label straight above, below or beside the point, how much of it lies before the point along
// that side (a half: centred on it).
struct Side {
    int dx;
    int dy;
    qreal before = 0.5;
};

// The places tried around a point, nearest first. At one distance: centred above or below reads
// best, then centred beside, then slid along those sides, then at a corner.
constexpr std::array<qreal, 6> distances = {5, 8, 11, 14, 17, label_reach};
constexpr std::array<Side, 16> sides = {{{0, -1},
                                         {0, 1},
                                         {1, 0},
                                         {-1, 0},
                                         {0, -1, 0.8},
                                         {0, -1, 0.2},
                                         {0, 1, 0.8},
                                         {0, 1, 0.2},
                                         {1, 0, 0.8},
                                         {1, 0, 0.2},
                                         {-1, 0, 0.8},
                                         {-1, 0, 0.2},
                                         {1, -1},
                                         {-1, -1},
                                         {1, 1},
                                         {-1, 1}}};

struct Segment {
    QPointF a;
    QPointF b;
};

// What the labels must keep clear of.
struct Obstacles {
    std::vector<Segment> segments;
    std::vector<QPointF> markers;
};

bool is_finite(const QPointF& at)
{
    return std::isfinite(at.x()) && std::isfinite(at.y());
}

bool shows_label(const LinePoint& point, const QRectF& plot_area)
{
    // Half a pixel of slack: a value on the axis maximum or on zero lies on the area's edge.
    return is_finite(point.at) && plot_area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(point.at);
}

Obstacles obstacles_of(const std::vector<std::vector<LinePoint>>& lines, const QRectF& plot_area)
{
    Obstacles obstacles;
    for (const std::vector<LinePoint>& line : lines)
        for (std::size_t p = 0; p < line.size(); ++p) {
            if (shows_label(line[p], plot_area))
                obstacles.markers.push_back(line[p].at);
            if (p + 1 < line.size() && is_finite(line[p].at) && is_finite(line[p + 1].at))
                obstacles.segments.push_back({line[p].at, line[p + 1].at});
        }
    return obstacles;
}

// One label per text at each point: lines whose values read the same share it, so that a sum
// of 10.1 and 20.2 (30.299999999999997) and a 30.3 show one "30.3".
std::vector<PointLabel> group_equal_values(const std::vector<std::vector<LinePoint>>& lines,
                                           const QRectF& plot_area)
{
    std::vector<PointLabel> labels;
    std::size_t points = 0;
    for (const std::vector<LinePoint>& line : lines) points = std::max(points, line.size());
    for (std::size_t p = 0; p < points; ++p) {
        const std::size_t first_of_point = labels.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (p >= lines[i].size() || !shows_label(lines[i][p], plot_area))
                continue;
            const LinePoint& point = lines[i][p];
            QString text = amount_text(point.value);
            const auto same = std::find_if(labels.begin() + qsizetype(first_of_point), labels.end(),
                                           [&](const PointLabel& l) { return l.text == text; });
            if (same != labels.end())
                same->lines.push_back(int(i));
            else
                labels.push_back(
                    {int(p), point.value, std::move(text), {int(i)}, point.at, QRectF()});
        }
    }
    return labels;
}

// The label of `size` on `side` of `at`, its nearest edge or corner `distance` away.
QRectF place_at(const QPointF& at, const QSizeF& size, const Side& side, qreal distance)
{
    const qreal offset = side.dx != 0 && side.dy != 0 ? distance / std::sqrt(2.0) : distance;
    const qreal left = side.dx == 0  ? at.x() - side.before * size.width()
                       : side.dx > 0 ? at.x() + offset
                                     : at.x() - offset - size.width();
    const qreal top = side.dy == 0  ? at.y() - side.before * size.height()
                      : side.dy > 0 ? at.y() + offset
                                    : at.y() - offset - size.height();
    return QRectF(QPointF(left, top), size);
}

qreal distance_to(const QRectF& rect, const QPointF& at)
{
    const qreal dx = std::max({rect.left() - at.x(), 0.0, at.x() - rect.right()});
    const qreal dy = std::max({rect.top() - at.y(), 0.0, at.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

int things_covered(const QRectF& rect, const Obstacles& obstacles)
{
    const QRectF clear_of_lines =
        rect.adjusted(-line_clearance, -line_clearance, line_clearance, line_clearance);
    const auto meets = [&](const Segment& s) {
        return segment_meets_rect(s.a, s.b, clear_of_lines);
    };
    const auto covers = [&](const QPointF& at) { return distance_to(rect, at) < marker_radius; };
    return int(std::count_if(obstacles.segments.begin(), obstacles.segments.end(), meets) +
               std::count_if(obstacles.markers.begin(), obstacles.markers.end(), covers));
}

int labels_covered(const QRectF& rect, const std::vector<QRectF>& placed)
{
    return int(std::count_if(placed.begin(), placed.end(),
                             [&](const QRectF& other) { return rect.intersects(other); }));
}

// Leaving the plot area is worse than covering a label, which is worse than crossing lines.
int cost_of(const QRectF& rect, const QRectF& plot_area, const Obstacles& obstacles,
            const std::vector<QRectF>& placed)
{
    return (plot_area.contains(rect) ? 0 : 1'000'000) + 1000 * labels_covered(rect, placed) +
           things_covered(rect, obstacles);
}

std::vector<QRectF> candidates(const QPointF& at, const QSizeF& size)
{
    std::vector<QRectF> places;
    for (qreal distance : distances)
        for (const Side& side : sides) places.push_back(place_at(at, size, side, distance));
    return places;
}

// The first of the nearest places that covers least.
QRectF best_place(const std::vector<QRectF>& places, const QRectF& plot_area,
                  const Obstacles& obstacles, const std::vector<QRectF>& placed)
{
    QRectF best = places.front();
    int best_cost = cost_of(best, plot_area, obstacles, placed);
    for (const QRectF& place : places) {
        if (best_cost == 0)
            break;
        const int cost = cost_of(place, plot_area, obstacles, placed);
        if (cost < best_cost) {
            best = place;
            best_cost = cost;
        }
    }
    return best;
}

int clear_places(const std::vector<QRectF>& places, const QRectF& plot_area,
                 const Obstacles& obstacles)
{
    return int(std::count_if(places.begin(), places.end(), [&](const QRectF& place) {
        return cost_of(place, plot_area, obstacles, {}) == 0;
    }));
}

}  // namespace

QString amount_text(double value)
{
    return platform::number_to_text(value);
}

bool segment_meets_rect(const QPointF& a, const QPointF& b, const QRectF& rect)
{
    // Liang-Barsky: narrow the segment's span [0, 1] to the part inside each side's half-plane.
    const qreal dx = b.x() - a.x();
    const qreal dy = b.y() - a.y();
    const std::array<std::pair<qreal, qreal>, 4> sides = {{{-dx, a.x() - rect.left()},
                                                           {dx, rect.right() - a.x()},
                                                           {-dy, a.y() - rect.top()},
                                                           {dy, rect.bottom() - a.y()}}};
    qreal enter = 0;
    qreal leave = 1;
    for (const auto& [towards, room] : sides) {
        if (towards == 0) {
            if (room < 0)
                return false;  // parallel to this side and outside it
            continue;
        }
        const qreal t = room / towards;
        if (towards < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

std::vector<PointLabel> lay_out_point_labels(const std::vector<std::vector<LinePoint>>& lines,
                                             const QRectF& plot_area, const LabelSize& size_of)
{
    std::vector<PointLabel> labels = group_equal_values(lines, plot_area);
    const Obstacles obstacles = obstacles_of(lines, plot_area);

    // The labels with the fewest clear places choose first, so that one with room to spare does
    // not take the only place another had.
    struct Choice {
        PointLabel* label;
        std::vector<QRectF> places;
        int clear;
    };
    std::vector<Choice> choices;
    for (PointLabel& label : labels) {
        std::vector<QRectF> places = candidates(label.at, size_of(label.text));
        const int clear = clear_places(places, plot_area, obstacles);
        choices.push_back({&label, std::move(places), clear});
    }
    std::stable_sort(choices.begin(), choices.end(),
                     [](const Choice& a, const Choice& b) { return a.clear < b.clear; });

    std::vector<QRectF> placed;
    for (Choice& choice : choices) {
        choice.label->rect = best_place(choice.places, plot_area, obstacles, placed);
        placed.push_back(choice.label->rect);
    }
    return labels;
}

}  // namespace fixtally
