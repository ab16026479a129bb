#include "platform/message_box.h"

#include "platform/test_script.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace platform {

namespace {

QMessageBox::Icon icon_of(int flags)
{
    switch (flags & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> buttons_of(int flags)
{
    switch (flags & 0x0F) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

// Room in a title bar beside the title: the window icon and the buttons to minimise, maximise
// and close, with their margins (openbox and the common window managers need about this).
constexpr int title_bar_room = 120;

// Qt sizes a box by its text and buttons; a short text under a longer title gets a title bar
// that cuts the title ("信…") or shows none of it. An empty strut across the box's layout keeps
// it wide enough for the whole title, set in the window manager's usual bold title font.
void keep_wide_enough_for_title(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont title_font = box.font();
    title_font.setBold(true);
    const int width = QFontMetrics(title_font).horizontalAdvance(box.windowTitle()) +
                      title_bar_room - grid->contentsMargins().left() -
                      grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1,
                  grid->columnCount());
}

}  // namespace

int message_box(QWidget* parent, const QString& text, const QString& title, int flags)
{
    const QString shown_title = title.isEmpty() ? QString::fromUtf8(default_message_title) : title;
    if (TestScript* script = test_script()) {
        script->shown_messages.push_back({text, shown_title, flags});
        if (script->message_answers.empty())
            return IDOK;
        const int answer = script->message_answers.front();
        script->message_answers.pop_front();
        return answer;
    }

    QMessageBox box(icon_of(flags), shown_title, text, QMessageBox::NoButton, parent);
    const auto buttons = buttons_of(flags);
    for (const ButtonSpec& choice : buttons) box.addButton(choice.button);
    const std::size_t default_index = (flags & MB_DEFBUTTON2) ? 1 : 0;
    if (default_index < buttons.size())
        box.setDefaultButton(buttons[default_index].button);
    keep_wide_enough_for_title(box);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonSpec& choice : buttons)
        if (choice.button == clicked)
            return choice.answer;
    // Closed with Escape or the close box: the cancelling answer.
    return buttons.size() > 1 ? buttons.back().answer : IDOK;
}

}  // namespace platform
