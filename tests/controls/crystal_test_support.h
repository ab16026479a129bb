#pragma once
#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QWidget>

namespace fixtally::test {

// The widget as the screen shows it: painted through its own paint events, outside its mask
// left transparent.
inline QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

inline ::testing::AssertionResult colour_near(const QImage& image, int x, int y,
                                              const QColor& expected, int tolerance = 2)
{
    const QColor got = image.pixelColor(x, y);
    if (got.alpha() == 255 && qAbs(got.red() - expected.red()) <= tolerance &&
        qAbs(got.green() - expected.green()) <= tolerance &&
        qAbs(got.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << "," << y << ") is " << got.name(QColor::HexArgb).toStdString()
           << ", expected about " << expected.name().toStdString();
}

// The smallest rectangle holding every pixel within tolerance of the colour (text ink).
inline QRect ink_box(const QImage& image, const QColor& ink, const QRect& area, int tolerance = 40)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - ink.red()) <= tolerance &&
                qAbs(c.green() - ink.green()) <= tolerance &&
                qAbs(c.blue() - ink.blue()) <= tolerance && c.alpha() == 255)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Emits from whatever thread calls it, as the update download's worker does.
class ProgressFeeder : public QObject {
    Q_OBJECT
signals:
    void position(int value);
    void text(int text_style, const QString& text);
};

}  // namespace fixtally::test
