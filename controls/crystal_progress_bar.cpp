/*
 * Implements the bar driver declared in the header. Every setter writes to the held QProgressBar:
 * its value and range, or a dynamic property for the colour style, text style, text and step. The
 * painting reads those same values back from the widget, so the driver, any copy of it and
 * draw_crystal_bar all share one state through the bar. create or attach must run first; until
 * then, and after the bar is destroyed, the QPointer reads null and each call returns early.
 * draw_crystal_bar builds the picture from the colour scheme, the clamped position and
 * crystal_bar_text, using the helpers of crystal_painting.h.
 */
#include "controls/crystal_progress_bar.h"

#include "controls/crystal_painting.h"

#include <QPainter>
#include <QProgressBar>

namespace fixtally {

namespace {

// Text style and text live as properties on the bar because draw_crystal_bar gets only the widget
// and must read them from there.
constexpr char text_style_property[] = "Vireo_PBM_TxtStyle";
constexpr char text_property[] = "Vireo_PBM_TxtContent";
// Absent until set_range or set_step writes it; step_it then falls back to a step of 10.
constexpr char step_property[] = "crystal_bar_step";

// A QProgressBar that was reset holds a value below its range; the bar always shows one inside.
int position_of(const QProgressBar& bar)
{
    return qBound(bar.minimum(), bar.value(), bar.maximum());
}

// The part of length that the position fills, dropping the fraction; nothing for an empty range.
int filled_part(int length, int position, int low, int high)
{
    if (high <= low)
        return 0;
    // Works in 64 bits so length times done cannot overflow even for the widest int range, and
    // done is clamped to 0..high-low. Example: length 200 and position 37 in 0..100 give 200 * 37
    // / 100 = 74.
    const qint64 done = qBound<qint64>(0, qint64(position) - low, qint64(high) - low);
    return int(length * done / (qint64(high) - low));
}

}  // namespace

CrystalProgressBar::CrystalProgressBar(QObject* parent) : QObject(parent) {}

CrystalProgressBar::~CrystalProgressBar() = default;

std::unique_ptr<CrystalProgressBar> CrystalProgressBar::crystal_bar_copy() const
{
    // The copy has no parent and holds the bar through its own QPointer, so deleting either object
    // leaves the bar and the other object as they are.
    auto copy = std::make_unique<CrystalProgressBar>();
    copy->window = window;
    return copy;
}

QProgressBar* CrystalProgressBar::crystal_bar_create(QWidget* parent, int left, int top, int width,
                                                     int height)
{
    // A live bar is returned as it is; its place and size are not changed to the arguments.
    if (crystal_bar_is_valid())
        return window;
    window = nullptr;
    if (!parent)
        return nullptr;
    auto* bar = new QProgressBar(parent);
    bar->setWindowTitle(QStringLiteral("水晶进度条"));
    bar->setGeometry(left, top, width, height);
    bar->setValue(0);
    bar->show();
    window = bar;
    // subclass_crystal_control stores no style for 0, so the next call writes 0 explicitly, and 0
    // reads as scheme 1.
    subclass_crystal_control(bar, 0);
    crystal_bar_set_color_style(0);
    return window;
}

bool CrystalProgressBar::crystal_bar_attach(QWidget* target)
{
    if (crystal_bar_is_valid())
        return false;
    // qobject_cast gives null for a null target or for any widget that is not a QProgressBar, and
    // then the held pointer stays as it was.
    auto* bar = qobject_cast<QProgressBar*>(target);
    if (!bar)
        return false;
    window = bar;
    subclass_crystal_control(bar, 0);
    crystal_bar_set_color_style(0);
    return true;
}

QProgressBar* CrystalProgressBar::crystal_bar_get_handle() const
{
    return window;
}

bool CrystalProgressBar::crystal_bar_is_valid() const
{
    return !window.isNull();
}

void CrystalProgressBar::crystal_bar_set_color_style(int color_style)
{
    if (!window)
        return;
    window->setProperty(color_style_property, color_style);
    window->repaint();
}

int CrystalProgressBar::crystal_bar_get_color_style() const
{
    // Without a bar the style is absent, and an absent style reads as scheme 1.
    const int stored = window ? window->property(color_style_property).toInt() : 0;
    // Values outside 1..7, including the explicit 0 that create and attach store, report 1,
    // matching the scheme that color_scheme_number paints for them.
    return stored >= 1 && stored <= 7 ? stored : 1;
}

void CrystalProgressBar::crystal_bar_set_text_style(int text_style, const QString& text)
{
    if (!window)
        return;
    window->setProperty(text_style_property, text_style);
    window->setProperty(text_property, text);
    window->repaint();
}

void CrystalProgressBar::crystal_bar_move(std::optional<int> left, std::optional<int> top,
                                          std::optional<int> width, std::optional<int> height,
                                          bool /*no_redraw*/)
{
    if (!window)
        return;
    // Geometry is already in the parent's coordinates (a bar without parent: the screen's).
    const QRect now = window->geometry();
    window->setGeometry(left.value_or(now.x()), top.value_or(now.y()), width.value_or(now.width()),
                        height.value_or(now.height()));
}

int CrystalProgressBar::crystal_bar_get_width() const
{
    return window ? window->width() : 0;
}

int CrystalProgressBar::crystal_bar_get_height() const
{
    return window ? window->height() : 0;
}

void CrystalProgressBar::crystal_bar_get_size(int& width, int& height) const
{
    width = crystal_bar_get_width();
    height = crystal_bar_get_height();
}

void CrystalProgressBar::crystal_bar_show()
{
    if (window)
        window->show();
}

void CrystalProgressBar::crystal_bar_hide()
{
    if (window)
        window->hide();
}

void CrystalProgressBar::crystal_bar_set_range(int low, int high)
{
    if (!window)
        return;
    // Read before the range changes: a reset bar's value lies below its minimum, and position_of
    // turns it into the old minimum, so setValue gets a usable number.
    const int position = position_of(*window);
    // Each end keeps only its low 16 bits, so -1 becomes 65535 and 70000 becomes 4464.
    window->setRange(low & 0xFFFF, high & 0xFFFF);
    window->setValue(qBound(window->minimum(), position, window->maximum()));
    // Every range change resets the step to 1, replacing any earlier set_step value.
    window->setProperty(step_property, 1);
}

void CrystalProgressBar::crystal_bar_set_pos(int position)
{
    if (!window)
        return;
    window->setValue(qBound(window->minimum(), position, window->maximum()));
    window->repaint();
}

void CrystalProgressBar::crystal_bar_set_step(int step)
{
    if (window)
        window->setProperty(step_property, step);
}

void CrystalProgressBar::crystal_bar_step_it()
{
    if (!window)
        return;
    const int low = window->minimum();
    const int high = window->maximum();
    // An empty range would make the modulo below divide by zero, so the position does not move.
    if (high == low)
        return;
    const QVariant stored_step = window->property(step_property);
    const int step = stored_step.isValid() ? stored_step.toInt() : 10;  // a new bar steps by 10
    int position = position_of(*window) + step;
    // Wraps by the distance past low: in 0..100 at 95 with step 10, 105 becomes 105 % 100 + 0 = 5.
    if (position > high)
        position = (position - low) % (high - low) + low;
    // A negative step wraps from the high end. C++ keeps the sign of the dividend, so in 0..100 at
    // 5 with step -10, -5 becomes -5 % 100 + 100 = 95.
    if (position < low)
        position = (position - low) % (high - low) + high;
    crystal_bar_set_pos(position);
}

void CrystalProgressBar::crystal_bar_get_range(int& low, int& high) const
{
    low = window ? window->minimum() : 0;
    high = window ? window->maximum() : 0;
}

int CrystalProgressBar::crystal_bar_get_min() const
{
    int low = 0, high = 0;
    crystal_bar_get_range(low, high);
    return low;
}

int CrystalProgressBar::crystal_bar_get_max() const
{
    int low = 0, high = 0;
    crystal_bar_get_range(low, high);
    return high;
}

int CrystalProgressBar::crystal_bar_get_pos() const
{
    return window ? position_of(*window) : 0;
}

QString crystal_bar_text(int text_style, const QString& text, int position, int low, int high)
{
    // The percentage uses filled_part with length 100, so position 37 in 0..200 shows 18%, with
    // the fraction dropped.
    const QString percent =
        QString::number(filled_part(100, position, low, high)) + QLatin1Char('%');
    switch (text_style) {
        case 1:
            return text;
        case 2:
            return QString::number(position);
        case 3:
            return percent;
        case 4:
            return text + QString::number(position);
        case 5:
            return text + percent;
        default:
            return {};
    }
}

void draw_crystal_bar(QPainter& painter, const QProgressBar& bar)
{
    const int w = bar.width();
    const int h = bar.height();
    const CrystalColorScheme scheme = get_color_scheme(&bar);
    const auto& back = scheme.back_colors;
    const auto& fill = scheme.fill_colors;
    const int low = bar.minimum();
    const int high = bar.maximum();
    const int position = position_of(bar);
    // Horizontal: two bands split at h/2, each a top-to-bottom gradient, with the fill painted
    // over the left f pixels. Example: w 150, h 20 and position 50 in 0..100 give f 75 and bands
    // over rows 0-10 and 10-20.
    if (bar.orientation() == Qt::Horizontal) {
        const int f = filled_part(w, position, low, high);
        const int m = h / 2;
        gradient_fill_rect(painter, 0, 0, w, m, back[0], back[1], false);
        gradient_fill_rect(painter, 0, m, w, h, back[2], back[3], false);
        gradient_fill_rect(painter, 0, 0, f, m, fill[0], fill[1], false);
        gradient_fill_rect(painter, 0, m, f, h, fill[2], fill[3], false);
    } else {
        const int f = filled_part(h, position, low, high);
        const int n = w / 2;
        gradient_fill_rect(painter, 0, 0, n, h, back[0], back[1], true);
        gradient_fill_rect(painter, n, 0, w, h, back[2], back[3], true);
        gradient_fill_rect(painter, 0, h - f, n, h, fill[0], fill[1], true);
        gradient_fill_rect(painter, n, h - f, w, h, fill[2], fill[3], true);
    }
    // Frame and corners are drawn after the fills so they stay on top; the outer corner pixels
    // take the face colour that was read at start-up.
    frame_rect(painter, span_rect(0, 0, w, h), scheme.border_color);
    draw_corner_pixels(painter, w, h, ctrlkit_face_color(), scheme.border_color);
    const QString text =
        crystal_bar_text(bar.property(text_style_property).toInt(),
                         bar.property(text_property).toString(), position, low, high);
    // The caption sits inside the border, in (3,3)-(w-1,h-1). Its light copy uses back[0], and the
    // text-colour copy lands one pixel up and left.
    draw_shadowed_caption(painter, span_rect(3, 3, w - 1, h - 1), text, back[0], scheme.text_color);
}

}  // namespace fixtally
