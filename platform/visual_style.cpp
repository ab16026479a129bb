#include "platform/visual_style.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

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

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        switch (hint) {
            case SH_LineEdit_PasswordCharacter:
                return u'*';
            case SH_ComboBox_Popup:
                return 0;  // a list below the box, not a menu over it
            default:
                return QProxyStyle::styleHint(hint, option, widget, data);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        switch (metric) {
            case PM_ToolBarItemSpacing:
            case PM_ToolBarItemMargin:
                return 0;
            case PM_ToolBarSeparatorExtent:
                return 4;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // A check box or radio button always shows its box: light with a dark mark, whatever
    // colours a skin gives the caption and the window behind it (a skin that writes light
    // captions on a dark window would otherwise hide an unticked box).
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !button) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton indicator(*button);
        QPalette& palette = indicator.palette;
        const bool enabled = option->state & State_Enabled;
        palette.setColor(QPalette::Base, enabled ? Qt::white : QColor(0xF0, 0xF0, 0xF0));
        palette.setColor(QPalette::Text, enabled ? Qt::black : QColor(0x80, 0x80, 0x80));
        if (palette.color(QPalette::Window).lightness() < 128)
            palette.setColor(QPalette::Window, QColor(0xD0, 0xD8, 0xE0));
        QProxyStyle::drawPrimitive(element, &indicator, painter, widget);
    }

    // Tool buttons with little room beside their caption, so that nine module buttons fit
    // left of the tray button.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize hint = QProxyStyle::sizeFromContents(type, option, size, widget);
        return type == CT_ToolButton ? QSize(hint.width() - 4, hint.height()) : hint;
    }

    // The frame of a group box starts half a caption line down, with the caption drawn over
    // its top line, so that controls placed for the classic box sit inside the frame.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_GroupBox)
            return rect;
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!box || box->text.isEmpty())
            return rect;
        const int line = box->fontMetrics.height();
        if (sub == SC_GroupBoxFrame)
            return option->rect.adjusted(0, line / 2, 0, 0);
        if (sub == SC_GroupBoxLabel)
            return rect.translated(0, -rect.top());
        if (sub == SC_GroupBoxContents)
            return option->rect.adjusted(0, line, 0, 0);
        return rect;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // An etched frame line, left open behind the caption (the style's own frame would
        // start below the caption again).
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->save();
        QRegion outside_label(option->rect);
        outside_label -= label.adjusted(-2, 0, 2, 0);
        painter->setClipRegion(outside_label);
        qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget),
                       box->palette, true, 1, 0);
        painter->restore();
        proxy()->drawItemText(painter, label,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                              box->state & State_Enabled, box->text, QPalette::WindowText);
    }
};

}  // namespace

void install_classic_look()
{
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    QApplication::setStyle(new ClassicStyle);
}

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
