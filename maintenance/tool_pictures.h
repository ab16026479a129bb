#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>

namespace fixtally {

// The pictures of the about and sponsor windows, drawn rather than carried as files.
// The program's picture: its name on a blue band.
QPixmap program_picture(const QSize& size);
// A round badge with one or two characters, for the image buttons.
QPixmap badge_picture(const QString& text, const QColor& colour, int side);

}  // namespace fixtally
