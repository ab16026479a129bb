#include "platform/message_box.h"

#include "platform/test_script.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QMessageBox::Icon icon_of(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> buttons_of(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

}  // namespace

int message_box(QWidget* parent, const QString& text, const QString& title, int flags)
{
    const QString shown_title =
        title.isEmpty() ? QString::fromUtf8(default_message_title) : title;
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
    for (const ButtonSpec& choice : buttons)
        box.addButton(choice.button);
    const std::size_t default_index = (flags & MB_DEFBUTTON2) ? 1 : 0;
    if (default_index < buttons.size())
        box.setDefaultButton(buttons[default_index].button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonSpec& choice : buttons)
        if (choice.button == clicked)
            return choice.answer;
    // Closed with Escape or the close box: the cancelling answer.
    return buttons.size() > 1 ? buttons.back().answer : IDOK;
}

}  // namespace platform
