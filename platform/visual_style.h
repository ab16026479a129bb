#pragma once
#include <QString>

namespace platform {

// The look every window is drawn for, installed once at start: the classic dialog font
// (Noto Sans CJK SC, 9 pt) that the templates' geometry was drawn with, and the widget style
// with the classic conventions (password boxes mask with "*", a combo box opens its list below
// itself, a group box's caption sits on its frame line, toolbar buttons close together).
void install_classic_look();

// The three visual styles: 1 blue, 2 green, 3 silver.
void apply_visual_style(int style);
// Skins the program with a skin data file: a ".SHE" header line followed by a Qt style sheet.
bool apply_skin_file(const QString& path);

}  // namespace platform
