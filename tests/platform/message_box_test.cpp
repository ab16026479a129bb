#include "platform/message_box.h"
#include "platform/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// What a user saw of the box that message_box put up, without a test script: the real box.
struct SeenBox {
    bool shown = false;
    QString title;
    QStringList buttons;  // captions, mnemonics taken out, in the order the box lays them out
    int width = 0;
    int title_width = 0;  // the title in the bold title-bar font
    int answer = 0;
};

// "是(&Y)" reads 是, "&OK" reads OK.
QString without_mnemonic(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return caption.remove(QLatin1Char('&'));
}

// Shows the box, reads it while it is open, then presses the button captioned `press` (or
// closes it with Escape when `press` is empty).
SeenBox show_and_read(const QString& text, const QString& title, int flags,
                      const QString& press = {})
{
    SeenBox seen;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(top);
                candidate && candidate->isVisible())
                box = candidate;
        if (!box) {
            if (++polls > 1000)
                poll.stop();  // never shown: message_box would have returned already
            return;
        }
        poll.stop();
        seen.shown = true;
        seen.title = box->windowTitle();
        const QList<QAbstractButton*> buttons = box->buttons();
        QAbstractButton* to_press = nullptr;
        for (QAbstractButton* button : buttons) {
            seen.buttons << without_mnemonic(button->text());
            if (seen.buttons.back() == press)
                to_press = button;
        }
        seen.width = box->width();
        QFont bold = box->font();
        bold.setBold(true);
        seen.title_width = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        if (to_press)
            to_press->click();
        else
            box->reject();
    });
    poll.start(5);
    seen.answer = message_box(nullptr, text, title, flags);
    return seen;
}

class MessageBoxOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(install_qt_chinese_texts(*qApp)); }
};

struct ButtonCase {
    const char* name;
    int flags;
    QStringList captions;  // in any order
    QString press;         // empty: Escape
    int answer;
};

class MessageBoxButtons : public MessageBoxOnScreen,
                          public ::testing::WithParamInterface<ButtonCase> {};

// Qt's own captions are Chinese, and each one answers as its Windows counterpart.
TEST_P(MessageBoxButtons, AreChineseAndAnswerAsPressed)
{
    const ButtonCase& expected = GetParam();
    const SeenBox seen = show_and_read(QStringLiteral("要保存吗？"), QStringLiteral("询问..."),
                                       expected.flags, expected.press);
    ASSERT_TRUE(seen.shown);
    QStringList captions = seen.buttons;
    QStringList wanted = expected.captions;
    captions.sort();
    wanted.sort();
    EXPECT_EQ(captions, wanted);
    EXPECT_EQ(seen.answer, expected.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxButtons,
    ::testing::Values(
        ButtonCase{"OkPressed", MB_OK, {"确定"}, "确定", IDOK},
        ButtonCase{"OkEscaped", MB_OK | MB_ICONERROR, {"确定"}, "", IDOK},
        ButtonCase{"OkCancelCancelled", MB_OKCANCEL, {"确定", "取消"}, "取消", IDCANCEL},
        ButtonCase{"OkCancelEscaped", MB_OKCANCEL | MB_DEFBUTTON2, {"确定", "取消"}, "", IDCANCEL},
        ButtonCase{"YesNoYes", MB_YESNO | MB_ICONQUESTION, {"是", "否"}, "是", IDYES},
        ButtonCase{"YesNoNo", MB_YESNO, {"是", "否"}, "否", IDNO},
        ButtonCase{"YesNoCancelNo", MB_YESNOCANCEL, {"是", "否", "取消"}, "否", IDNO},
        ButtonCase{"YesNoCancelEscaped", MB_YESNOCANCEL, {"是", "否", "取消"}, "", IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
    const char* name;
    QString text;
    QString title;  // empty: the default title
    QString shown_title;
};

class MessageBoxTitle : public MessageBoxOnScreen,
                        public ::testing::WithParamInterface<TitleCase> {};

// A title bar holds the title beside the window icon and three buttons (about 100 pixels):
// a box with a short text is still wide enough for all of it.
TEST_P(MessageBoxTitle, BoxIsWideEnoughForItsTitle)
{
    const SeenBox seen = show_and_read(GetParam().text, GetParam().title, MB_OK);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, GetParam().shown_title);
    EXPECT_GE(seen.width, seen.title_width + 100) << seen.width;
}

INSTANTIATE_TEST_SUITE_P(Titles, MessageBoxTitle,
                         ::testing::Values(TitleCase{"DefaultTitle", "密码不能空！", "", "信息："},
                                           TitleCase{"ShortNotice", "好", "提示...", "提示..."},
                                           TitleCase{"LongTitle", "完成。",
                                                     "保存导入的数据... 询问...",
                                                     "保存导入的数据... 询问..."},
                                           TitleCase{"LatinTitle", "OK", "Fixtally update check",
                                                     "Fixtally update check"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
