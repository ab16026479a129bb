#pragma once
#include <QString>

namespace platform {

// The three visual styles: 1 blue, 2 green, 3 silver.
void apply_visual_style(int style);
// Skins the program with a skin data file: a ".SHE" header line followed by a Qt style sheet.
bool apply_skin_file(const QString& path);

}  // namespace platform
