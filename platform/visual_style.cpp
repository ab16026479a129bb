#include "platform/visual_style.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>

namespace platform {

namespace {

// The colours that set one style apart; the rest of the palette is derived from them.
struct StyleColours {
    QColor window;
    QColor button;
    QColor highlight;
};

QPalette palette_of(const StyleColours& colours)
{
    QPalette palette(colours.button, colours.window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, colours.window.lighter(104));
    palette.setColor(QPalette::Highlight, colours.highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Link, colours.highlight);
    return palette;
}

}  // namespace

void apply_visual_style(int style)
{
    static const StyleColours blue{QColor(0xDD, 0xE7, 0xF7), QColor(0xC3, 0xD7, 0xF5),
                                   QColor(0x31, 0x6A, 0xC5)};
    static const StyleColours green{QColor(0xEC, 0xEE, 0xDC), QColor(0xD6, 0xDF, 0xB5),
                                    QColor(0x7A, 0x95, 0x4C)};
    static const StyleColours silver{QColor(0xEE, 0xEE, 0xF2), QColor(0xE0, 0xDF, 0xE3),
                                     QColor(0x8C, 0x8E, 0xA8)};
    const StyleColours* colours = style == 1   ? &blue
                                  : style == 2 ? &green
                                  : style == 3 ? &silver
                                               : nullptr;
    if (!colours)
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A visual style replaces a skin applied earlier in the run.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette_of(*colours));
}

bool apply_skin_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(".SHE"))
        return false;
    const qsizetype line_end = bytes.indexOf('\n');
    const QByteArray sheet = line_end < 0 ? QByteArray() : bytes.mid(line_end + 1);
    qApp->setStyleSheet(QString::fromUtf8(sheet));
    return true;
}

}  // namespace platform
