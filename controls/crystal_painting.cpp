/*
 * Gives Qt widgets the crystal look by replacing their paint events. subclass_crystal_control
 * classifies a widget by its Qt class and installs a CrystalPainter event filter that calls the
 * matching draw function. It then records the filter and the kind in dynamic properties, so a
 * later call updates the colour style without installing the filter again. Colours come from a
 * fixed table of seven schemes, selected by the widget's colour-style property. The font and face
 * colour are module state that ctrlkit_module_init fills in. The drawing primitives here are
 * shared with crystal_controls and the progress bar.
 */
#include "controls/crystal_painting.h"

#include "controls/crystal_controls.h"
#include "controls/crystal_progress_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QTableView>
#include <QTreeView>

#include <functional>

namespace fixtally {

namespace {

// Filled in by ctrlkit_module_init; until then these hold a default QFont and an invalid QColor.
QFont crystal_font;
QColor face_color;

constexpr QRgb rgb(int red, int green, int blue)
{
    return qRgb(red, green, blue);
}

// In each group of four, indices 0 and 1 are the top and bottom of the upper band, and 2 and 3
// those of the lower band, as fill_two_band_face uses them.
struct SchemeColours {
    QRgb back[4];
    QRgb fill[4];
    QRgb border;
    QRgb text;
};

// Schemes 1 to 7: blue, red, purple, green, amber, silver, black.
constexpr SchemeColours schemes[7] = {
    {{rgb(251, 250, 255), rgb(234, 248, 255), rgb(201, 228, 237), rgb(228, 242, 255)},
     {rgb(212, 242, 250), rgb(82, 214, 252), rgb(60, 109, 237), rgb(61, 191, 243)},
     rgb(26, 138, 214),
     rgb(0, 0, 102)},
    {{rgb(247, 239, 239), rgb(235, 214, 214), rgb(226, 182, 182), rgb(234, 202, 202)},
     {rgb(249, 205, 205), rgb(240, 142, 142), rgb(203, 57, 57), rgb(227, 148, 148)},
     rgb(204, 62, 62),
     rgb(251, 3, 4)},
    {{rgb(247, 239, 245), rgb(235, 214, 233), rgb(227, 185, 223), rgb(235, 205, 232)},
     {rgb(250, 214, 247), rgb(240, 142, 232), rgb(203, 57, 190), rgb(227, 148, 220)},
     rgb(204, 62, 192),
     rgb(102, 0, 255)},
    {{rgb(236, 245, 237), rgb(214, 235, 216), rgb(182, 226, 186), rgb(205, 235, 208)},
     {rgb(214, 250, 217), rgb(142, 240, 150), rgb(57, 203, 70), rgb(148, 227, 155)},
     rgb(62, 204, 74),
     rgb(0, 102, 0)},
    {{rgb(247, 244, 239), rgb(235, 229, 214), rgb(226, 215, 182), rgb(235, 228, 205)},
     {rgb(250, 241, 214), rgb(240, 216, 142), rgb(203, 166, 57), rgb(227, 207, 148)},
     rgb(204, 168, 62),
     rgb(255, 102, 0)},
    {{rgb(244, 244, 244), rgb(226, 226, 226), rgb(208, 208, 208), rgb(223, 223, 223)},
     {rgb(223, 223, 223), rgb(200, 200, 200), rgb(143, 143, 143), rgb(195, 195, 195)},
     rgb(145, 145, 145),
     rgb(0, 0, 0)},
    {{rgb(244, 244, 244), rgb(226, 226, 226), rgb(208, 208, 208), rgb(223, 223, 223)},
     {rgb(102, 102, 102), rgb(57, 57, 57), rgb(0, 0, 0), rgb(94, 94, 94)},
     rgb(0, 0, 0),
     rgb(0, 0, 0)},
};

// The widget's paint events go to the crystal painting instead of the widget's own; the
// widget's other events are handled as before. Lives as long as the widget it watches.
class CrystalPainter : public QObject {
public:
    // Parented to the watched widget, so Qt deletes the filter, and the lambda with its widget
    // pointer, together with that widget.
    CrystalPainter(QWidget* watched, std::function<void(QPainter&)> paint, bool rounded)
        : QObject(watched), paint_(std::move(paint)), rounded_(rounded)
    {
        watched->installEventFilter(this);
    }

protected:
    // Returning true for Paint stops the widget's own painting. A rounded widget re-cuts its mask
    // on each resize, because the mask depends on the size.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint) {
            QPainter painter(widget);
            paint_(painter);
            return true;
        }
        if (event->type() == QEvent::Resize && rounded_)
            set_rounded_region(widget);
        return false;
    }

private:
    std::function<void(QPainter&)> paint_;
    bool rounded_;
};

// Each corner pixel of a w x h rectangle with the steps that lead inwards from it.
std::array<std::array<int, 4>, 4> corners_of(int w, int h)
{
    // Each entry is {x, y, dx, dy}; for an 80 x 24 widget, the top-right corner is (79, 0) and
    // steps inwards by (-1, +1).
    return {{{0, 0, 1, 1}, {0, h - 1, 1, -1}, {w - 1, 0, -1, 1}, {w - 1, h - 1, -1, -1}}};
}

// The presence of this property marks a widget as already having a painter; is_subclassed tests
// only whether it is valid.
constexpr char painter_property[] = "Vireo_ShuiJingProc";

bool is_subclassed(const QWidget* widget)
{
    return widget->property(painter_property).isValid();
}

// The marked and watched widgets differ for a header: the property goes on the header, and the
// filter on its viewport, which receives the paint events.
void install_painter(QWidget* marked, QWidget* watched, std::function<void(QPainter&)> paint,
                     bool rounded)
{
    auto* painter = new CrystalPainter(watched, std::move(paint), rounded);
    marked->setProperty(painter_property, QVariant::fromValue(static_cast<QObject*>(painter)));
}

// The header of a view that shows one (a tree or table view), else none.
QHeaderView* report_header(QWidget* view)
{
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// The first matching class wins; a widget of none of these classes is none, and
// subclass_crystal_control then installs nothing.
CrystalKind kind_of(QWidget* widget)
{
    if (qobject_cast<QProgressBar*>(widget))
        return CrystalKind::progress_bar;
    // A check box or radio button that looks like a push button is a checkable push button here.
    if (qobject_cast<QPushButton*>(widget))
        return CrystalKind::push_button;
    if (qobject_cast<QComboBox*>(widget))
        return CrystalKind::combo_box;
    if (qobject_cast<QTreeView*>(widget) || qobject_cast<QTableView*>(widget) ||
        qobject_cast<QListView*>(widget))
        return CrystalKind::list_view;
    if (qobject_cast<QLabel*>(widget) && widget->windowType() == Qt::ToolTip)
        return CrystalKind::tooltip;
    return CrystalKind::none;
}

// Each lambda captures the widget pointer, cast to the class kind_of found. none yields an empty
// function, but subclass_crystal_control returns before installing for that kind.
std::function<void(QPainter&)> painting_of(QWidget* widget, CrystalKind kind)
{
    switch (kind) {
        case CrystalKind::progress_bar:
            return [bar = static_cast<QProgressBar*>(widget)](QPainter& p) {
                draw_crystal_bar(p, *bar);
            };
        case CrystalKind::push_button:
            return [button = static_cast<QPushButton*>(widget)](QPainter& p) {
                draw_crystal_button(p, *button);
            };
        case CrystalKind::combo_box:
            return [combo = static_cast<QComboBox*>(widget)](QPainter& p) {
                draw_crystal_combo_box(p, *combo);
            };
        case CrystalKind::tooltip:
            return [tip = static_cast<QLabel*>(widget)](QPainter& p) {
                draw_crystal_tooltip(p, *tip);
            };
        case CrystalKind::list_view:
            return [view = static_cast<QAbstractScrollArea*>(widget)](QPainter& p) {
                draw_crystal_list_frame(p, *view);
            };
        case CrystalKind::none:
            break;
    }
    return {};
}

void subclass_header(QWidget* view)
{
    QHeaderView* header = report_header(view);
    if (!header)
        return;
    // The header gets its painter once, but its viewport is repainted on every call so that a new
    // colour style shows.
    if (!is_subclassed(header))
        install_painter(
            header, header->viewport(), [header](QPainter& p) { draw_crystal_header(p, *header); },
            false);
    header->viewport()->update();
}

}  // namespace

void ctrlkit_module_init()
{
    // Reassigned from scratch so no earlier setting survives; the font uses the listed families in
    // order at 12 pixels, normal weight, with no decoration.
    crystal_font = QFont();
    crystal_font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    crystal_font.setPixelSize(12);
    crystal_font.setWeight(QFont::Normal);
    crystal_font.setItalic(false);
    crystal_font.setUnderline(false);
    crystal_font.setStrikeOut(false);
    // Read from the application palette once, at init; later palette changes are not followed.
    face_color = QApplication::palette().color(QPalette::Button);
}

const QFont& ctrlkit_font()
{
    return crystal_font;
}

QColor ctrlkit_face_color()
{
    return face_color;
}

CrystalColorScheme color_scheme_number(int color_style)
{
    // Out-of-range numbers fall back to scheme 1; this includes 0, which an unset property gives
    // through toInt, so 0 or 9 both select index 0.
    const SchemeColours& colours =
        schemes[color_style >= 1 && color_style <= 7 ? color_style - 1 : 0];
    CrystalColorScheme scheme;
    for (int i = 0; i < 4; ++i) {
        scheme.back_colors[i] = QColor::fromRgb(colours.back[i]);
        scheme.fill_colors[i] = QColor::fromRgb(colours.fill[i]);
    }
    scheme.border_color = QColor::fromRgb(colours.border);
    scheme.text_color = QColor::fromRgb(colours.text);
    return scheme;
}

CrystalColorScheme get_color_scheme(const QWidget* widget)
{
    return color_scheme_number(widget->property(color_style_property).toInt());
}

QRect span_rect(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: span_rect(2, 2, 10, 8) is 8 x 6, covering x 2 to 9 and y 2
    // to 7.
    return QRect(left, top, right - left, bottom - top);
}

void gradient_fill_rect(QPainter& painter, int left, int top, int right, int bottom,
                        const QColor& first, const QColor& second, bool across)
{
    // Empty or inverted spans draw nothing; for example, h = 1 makes fill_two_band_face's upper
    // band (0 to 0) empty.
    if (right <= left || bottom <= top)
        return;
    // The first and the last row (or column) take the two colours exactly.
    QLinearGradient gradient = across ? QLinearGradient(left + 0.5, 0, right - 0.5, 0)
                                      : QLinearGradient(0, top + 0.5, 0, bottom - 0.5);
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillRect(span_rect(left, top, right, bottom), gradient);
}

void fill_two_band_face(QPainter& painter, int w, int h, const std::array<QColor, 4>& colors)
{
    // For h = 21, m = 10: the upper band covers rows 0–9 and the lower band rows 10–20; an odd
    // extra row goes to the lower band.
    const int m = h / 2;
    gradient_fill_rect(painter, 0, 0, w, m, colors[0], colors[1], false);
    gradient_fill_rect(painter, 0, m, w, h, colors[2], colors[3], false);
}

void frame_rect(QPainter& painter, const QRect& rect, const QColor& color)
{
    // QRect::right() and bottom() are the last pixels inside, so framing span_rect(0, 0, w, h)
    // draws on column w - 1 and row h - 1.
    if (rect.isEmpty())
        return;
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, color);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, color);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), color);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), color);
}

void draw_corner_pixels(QPainter& painter, int w, int h, const QColor& outer, const QColor& inner)
{
    const auto pixel = [&painter](int x, int y, const QColor& color) {
        painter.fillRect(x, y, 1, 1, color);
    };
    // At each corner, the corner pixel and its two neighbours take the outer colour and the
    // diagonal pixel takes the inner colour. The outer pixels are the ones set_rounded_region
    // removes from the mask.
    for (const auto& [x, y, dx, dy] : corners_of(w, h)) {
        pixel(x, y, outer);
        pixel(x + dx, y, outer);
        pixel(x, y + dy, outer);
        pixel(x + dx, y + dy, inner);
    }
}

void draw_shadowed_caption(QPainter& painter, const QRect& light_rect, const QString& text,
                           const QColor& light, const QColor& dark)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(ctrlkit_font());
    // Newlines become spaces so the caption stays on one line, elided at the right to the
    // rectangle's width.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown =
        painter.fontMetrics().elidedText(line, Qt::ElideRight, light_rect.width());
    // The light copy goes down first and the dark copy one pixel up and to the left on top of it,
    // so the light copy shows as a rim below and to the right.
    painter.setPen(light);
    painter.drawText(light_rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.setPen(dark);
    painter.drawText(light_rect.translated(-1, -1), Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

void set_rounded_region(QWidget* widget)
{
    const int w = widget->width();
    const int h = widget->height();
    // Removes three pixels per corner (twelve in all), leaving the diagonal pixel that
    // draw_corner_pixels paints in the inner colour.
    QRegion region(0, 0, w, h);
    for (const auto& [x, y, dx, dy] : corners_of(w, h)) {
        region -= QRegion(x, y, 1, 1);
        region -= QRegion(x + dx, y, 1, 1);
        region -= QRegion(x, y + dy, 1, 1);
    }
    widget->setMask(region);
}

bool subclass_crystal_control(QWidget* widget, int color_style)
{
    if (!widget)
        return false;
    // Check boxes, radio buttons, tool buttons and group boxes get the rounded mask here, even
    // though their kind is none and the function then returns false.
    const bool button_family =
        qobject_cast<QAbstractButton*>(widget) || qobject_cast<QGroupBox*>(widget);
    const CrystalKind kind = kind_of(widget);
    if (kind == CrystalKind::progress_bar || button_family)
        set_rounded_region(widget);
    if (kind == CrystalKind::none)
        return false;
    // The filter is installed only once per widget; repeated calls still refresh the properties
    // and the header and repaint.
    if (!is_subclassed(widget)) {
        // Only progress bars and push buttons re-cut their mask on resize; other button-family
        // widgets keep the mask cut by this call.
        const bool rounded = kind == CrystalKind::progress_bar || kind == CrystalKind::push_button;
        install_painter(widget, widget, painting_of(widget, kind), rounded);
        if (kind == CrystalKind::push_button)
            widget->setAttribute(Qt::WA_Hover);  // so that entering and leaving repaint it
        if (kind == CrystalKind::list_view)
            prepare_crystal_list_frame(*static_cast<QAbstractScrollArea*>(widget));
    }
    widget->setProperty("Vireo_ShuiJing_Type", static_cast<int>(kind));
    // Zero or a negative style keeps whatever style the widget already had; with none set, scheme
    // 1 applies.
    if (color_style > 0)
        widget->setProperty(color_style_property, color_style);
    if (kind == CrystalKind::list_view)
        subclass_header(widget);
    widget->update();
    return true;
}

}  // namespace fixtally
