#pragma once

class QAbstractButton;
class QAbstractScrollArea;
class QComboBox;
class QHeaderView;
class QLabel;
class QPainter;

namespace fixtally {

// The crystal painting of the other controls, installed by subclass_crystal_control. Each paints
// the whole widget (the list view only its frame) with the widget's colour scheme.

// 0 normal (the stronger fill colours), 1 hot: under the mouse, whether focused or not,
// 2 pressed (the pale background colours, the caption one pixel right and down).
int crystal_button_draw_state(const QAbstractButton& button);
void draw_crystal_button(QPainter& painter, const QAbstractButton& button);
void draw_crystal_combo_box(QPainter& painter, const QComboBox& combo);
// An item view keeps its own painting inside a two-pixel crystal frame.
void prepare_crystal_list_frame(QAbstractScrollArea& view);
void draw_crystal_list_frame(QPainter& painter, const QAbstractScrollArea& view);
// A header paints with the colour scheme of its view.
void draw_crystal_header(QPainter& painter, const QHeaderView& header);
void draw_crystal_tooltip(QPainter& painter, const QLabel& tip);

}  // namespace fixtally
