#pragma once
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <array>

class QPainter;
class QWidget;

namespace fixtally {

// The ten colours of one crystal colour scheme.
struct CrystalColorScheme {
    std::array<QColor, 4> back_colors;  // background or face: two gradient pairs
    std::array<QColor, 4> fill_colors;  // progress fill, or the stronger face of the other controls
    QColor border_color;
    QColor text_color;
};

// The widget property that holds a control's colour scheme number.
inline constexpr char color_style_property[] = "Vireo_PBM_ColorStyle";

// Kinds of control that the crystal painting takes over (the widget's "Vireo_ShuiJing_Type").
enum class CrystalKind {
    none = 0,
    progress_bar = 1,
    push_button = 2,
    combo_box = 3,
    tooltip = 4,
    list_view = 5
};

// The module initialiser, run once at start-up before any window exists: makes the crystal
// font and reads the button-face colour.
void ctrlkit_module_init();
// Every crystal text is drawn in this font.
const QFont& ctrlkit_font();
// Paints the pixels just outside a rounded border; read once by the initialiser.
QColor ctrlkit_face_color();

// Scheme 1 to 7; any other number gives scheme 1.
CrystalColorScheme color_scheme_number(int color_style);
// The scheme chosen by the widget's "Vireo_PBM_ColorStyle" (absent means scheme 1).
CrystalColorScheme get_color_scheme(const QWidget* widget);

// The rectangle from (left, top) up to but not including (right, bottom).
QRect span_rect(int left, int top, int right, int bottom);

// Fills (left, top)-(right, bottom) with a two-colour gradient: first to second from top to
// bottom, or from left to right when across.
void gradient_fill_rect(QPainter& painter, int left, int top, int right, int bottom,
                        const QColor& first, const QColor& second, bool across);
// A face of w x h in two bands, colours 0 to 1 over the top half, 2 to 3 over the bottom half.
void fill_two_band_face(QPainter& painter, int w, int h, const std::array<QColor, 4>& colors);
// A one-pixel frame along the inside of the rectangle.
void frame_rect(QPainter& painter, const QRect& rect, const QColor& color);
// Rounds the four corners of a w x h image: three pixels outside, one pixel inside.
void draw_corner_pixels(QPainter& painter, int w, int h, const QColor& outer, const QColor& inner);
// A caption drawn once in the light colour in the given rectangle, then again one pixel left
// and up in the dark colour: single line, centred both ways, ending in an ellipsis if too long.
void draw_shadowed_caption(QPainter& painter, const QRect& light_rect, const QString& text,
                           const QColor& light, const QColor& dark);

// Cuts the widget's corners round (the three outer pixels of each corner).
void set_rounded_region(QWidget* widget);

// Takes over the painting of a progress bar, a push button (also a checkable one), a combo box,
// an item view (with its header when it has one) or a tooltip, once per widget. A colour style
// above 0 is stored in the widget's "Vireo_PBM_ColorStyle". Returns false for any other widget;
// every button, painted or not, gets the rounded corners.
bool subclass_crystal_control(QWidget* widget, int color_style);

}  // namespace fixtally
