/*
 * Draws the two pictures in code with QPainter. The program picture is a top-to-bottom blue
 * gradient with the name in its upper half and a subtitle below it. The badge is a filled circle
 * with white, centred, bold text on a transparent square.
 */
#include "maintenance/tool_pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace fixtally {

QPixmap program_picture(const QSize& size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, size.height());
    band.setColorAt(0, QColor(0x4A, 0x86, 0xD8));
    band.setColorAt(1, QColor(0x1C, 0x4E, 0x9A));
    painter.fillRect(picture.rect(), band);
    QFont name;
    name.setPointSize(26);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(Qt::white);
    // The name's box runs down to height / 2 + 16, and the subtitle's box starts at height / 2 +
    // 8, just under the name's centre line.
    painter.drawText(QRect(20, 8, size.width() - 40, size.height() / 2 + 8),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Fixtally"));
    QFont line;
    line.setPointSize(11);
    painter.setFont(line);
    painter.setPen(QColor(0xDD, 0xE7, 0xF7));
    painter.drawText(QRect(22, size.height() / 2 + 8, size.width() - 40, size.height() / 2 - 12),
                     Qt::AlignLeft | Qt::AlignTop, QStringLiteral("数码维修店记账工具"));
    return picture;
}

QPixmap badge_picture(const QString& text, const QColor& colour, int side)
{
    QPixmap picture(side, side);
    // Cleared first, so only the circle shows on the square.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    // Inset by one pixel on each side, so the antialiased edge stays inside the square.
    painter.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    QFont font;
    // The font shrinks as the text grows: for side 40, one character gives 80 / 3 = 26 pixels and
    // two give 80 / 4 = 20.
    font.setPixelSize(side * 2 / (text.size() + 2));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

}  // namespace fixtally
