/*
 * Paints the crystal look of push buttons, combo boxes, item-view frames, headers and tooltip
 * labels. Each draw function reads the widget's size and its colour scheme, then paints from back
 * to front with the shared helpers: a two-band gradient face, one-pixel frames, corner pixels and
 * a caption, so later steps overwrite earlier ones. They keep no state and are called from the
 * paint-event filter that subclass_crystal_control installs. A header paints on its viewport,
 * using the scheme of the view that holds it.
 */
#include "controls/crystal_controls.h"

#include "controls/crystal_painting.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QTextDocumentFragment>

namespace fixtally {

namespace {

// The drop button covers the rightmost 18 pixels; the combo's text rectangle ends at w - 20, which
// leaves a two-pixel gap before the button.
constexpr int drop_button_width = 18;
// Header captions are cut to their first 255 characters before drawing.
constexpr int header_text_limit = 255;

// The downward arrow of a combo box's drop button, centred in the given rectangle.
void draw_drop_arrow(QPainter& painter, const QRect& rect, const QColor& color)
{
    const QPoint centre = rect.center();
    // A triangle 6 pixels wide and 3 high, with its top edge one pixel above the centre; for
    // example, centre (10, 8) gives (7, 7), (13, 7) and tip (10, 10).
    const QPolygon arrow({QPoint(centre.x() - 3, centre.y() - 1),
                          QPoint(centre.x() + 3, centre.y() - 1),
                          QPoint(centre.x(), centre.y() + 2)});
    // Save and restore keep the pen and brush changes out of the caller's painter, which goes on
    // to frame the combo box.
    painter.save();
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(arrow);
    painter.restore();
}

void draw_plain_text(QPainter& painter, const QRect& rect, int flags, const QString& text,
                     const QColor& color)
{
    // An empty text, such as a combo box with no current item, skips the font and pen setup
    // entirely.
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(ctrlkit_font());
    painter.setPen(color);
    painter.drawText(rect, flags, text);
    painter.restore();
}

}  // namespace

int crystal_button_draw_state(const QAbstractButton& button)
{
    // Pressed wins over hover, so a button held down under the mouse reports 2.
    if (button.isDown())
        return 2;
    // Focus alone does not light the face: a dialog's default button would otherwise look hot
    // while the mouse is elsewhere.
    return button.underMouse() ? 1 : 0;
}

void draw_crystal_button(QPainter& painter, const QAbstractButton& button)
{
    const int w = button.width();
    const int h = button.height();
    const int state = crystal_button_draw_state(button);
    const CrystalColorScheme scheme = get_color_scheme(&button);
    // Only the normal state uses the stronger fill colours; hot and pressed share the pale colours
    // and differ only by the caption shift.
    fill_two_band_face(painter, w, h, state == 0 ? scheme.fill_colors : scheme.back_colors);
    frame_rect(painter, span_rect(0, 0, w, h), scheme.border_color);
    // Drawn after the frame so that the frame's corners are overwritten; these are the same pixels
    // set_rounded_region cuts from the mask.
    draw_corner_pixels(painter, w, h, ctrlkit_face_color(), scheme.border_color);
    const int shift = state == 2 ? 1 : 0;
    // With no shift, the light caption starts at (3, 3) and its dark copy at (2, 2); pressing
    // moves both one pixel right and down.
    draw_shadowed_caption(painter, span_rect(3, 3, w - 1, h - 1).translated(shift, shift),
                          button.text(), scheme.back_colors[0], scheme.text_color);
}

void draw_crystal_combo_box(QPainter& painter, const QComboBox& combo)
{
    const int w = combo.width();
    const int h = combo.height();
    // Split at the same row as fill_two_band_face, so the button's bands line up with the face: h
    // = 21 gives rows 0–9 and 10–20.
    const int m = h / 2;
    const CrystalColorScheme scheme = get_color_scheme(&combo);
    fill_two_band_face(painter, w, h, scheme.back_colors);
    // A Qt combo box always has its drop button (there is no simple style).
    const int button_left = w - drop_button_width;
    gradient_fill_rect(painter, button_left, 0, w, m, scheme.fill_colors[0], scheme.fill_colors[1],
                       false);
    gradient_fill_rect(painter, button_left, m, w, h, scheme.fill_colors[2], scheme.fill_colors[3],
                       false);
    draw_drop_arrow(painter, span_rect(button_left, 2, w, h - 2), scheme.text_color);
    frame_rect(painter, span_rect(0, 0, w, h), scheme.border_color);
    // An editable combo shows its line edit's text; otherwise the current item, or nothing when
    // currentIndex is -1.
    const QString text = combo.lineEdit()            ? combo.lineEdit()->text()
                         : combo.currentIndex() >= 0 ? combo.itemText(combo.currentIndex())
                                                     : QString();
    draw_plain_text(painter, span_rect(2, 2, w - 20, h - 2),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text, scheme.text_color);
}

void prepare_crystal_list_frame(QAbstractScrollArea& view)
{
    // A plain box frame two pixels wide keeps the view's contents inside the two pixels that
    // draw_crystal_list_frame paints over.
    view.setFrameStyle(QFrame::Box | QFrame::Plain);
    view.setLineWidth(2);
}

void draw_crystal_list_frame(QPainter& painter, const QAbstractScrollArea& view)
{
    const int w = view.width();
    const int h = view.height();
    const CrystalColorScheme scheme = get_color_scheme(&view);
    frame_rect(painter, span_rect(0, 0, w, h), scheme.border_color);
    // The inner ring, in back colour 0, fills the second reserved pixel just inside the
    // border-coloured outer ring.
    frame_rect(painter, span_rect(1, 1, w - 1, h - 1), scheme.back_colors[0]);
}

void draw_crystal_header(QPainter& painter, const QHeaderView& header)
{
    // Painting happens on the viewport, where subclass_header installs the filter, so its size is
    // the area to fill.
    const int w = header.viewport()->width();
    const int h = header.viewport()->height();
    // The colour-style property is set on the view, not on the header, so the header takes the
    // scheme of its parent.
    const CrystalColorScheme scheme = get_color_scheme(header.parentWidget());
    fill_two_band_face(painter, w, h, scheme.fill_colors);
    painter.save();
    painter.setFont(ctrlkit_font());
    painter.setPen(scheme.text_color);
    const QAbstractItemModel* model = header.model();
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        // Viewport positions follow horizontal scrolling; right is one past the section's last
        // pixel.
        const int left = header.sectionViewportPosition(section);
        const int right = left + header.sectionSize(section);
        const QString text =
            model ? model->headerData(section, header.orientation()).toString() : QString();
        // Each caption starts 5 pixels in from the section's left edge and 2 pixels down from the
        // top.
        painter.drawText(span_rect(left + 5, 2, right, h), Qt::AlignLeft | Qt::AlignTop,
                         text.left(header_text_limit));
        // A two-pixel divider: border colour on the section's last column, with fill colour 0 just
        // past it, which the next section's caption does not cover.
        painter.fillRect(right - 1, 0, 1, h, scheme.border_color);
        painter.fillRect(right, 0, 1, h, scheme.fill_colors[0]);
    }
    painter.restore();
    // Drawn after the restore, across the whole viewport width, including any space past the last
    // section.
    painter.fillRect(0, h - 1, w, 1, scheme.border_color);
}

void draw_crystal_tooltip(QPainter& painter, const QLabel& tip)
{
    const int w = tip.width();
    const int h = tip.height();
    const CrystalColorScheme scheme = get_color_scheme(&tip);
    fill_two_band_face(painter, w, h, scheme.back_colors);
    frame_rect(painter, span_rect(0, 0, w, h), scheme.border_color);
    // Rich text is reduced to plain text so that markup is not painted literally.
    const QString text = Qt::mightBeRichText(tip.text())
                             ? QTextDocumentFragment::fromHtml(tip.text()).toPlainText()
                             : tip.text();
    // Several lines are each centred, starting from the top.
    draw_plain_text(painter, span_rect(1, 2, w - 1, h - 1), Qt::AlignHCenter | Qt::AlignTop, text,
                    scheme.text_color);
}

}  // namespace fixtally
