#pragma once
#include "support/main_window_fixture.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <ostream>

class QPushButton;
class QWidget;

namespace fixtally::test {

// A main window over a ledger prepared by the test, and the record and query windows that
// its operation buttons open, driven by control name.
//
//   prepare();
//   insert_row("开支项目表", {{"开支项目", "房租"}});
//   open_window();
//   on_next_window([&](QDialog* w) { type(w, "开支总金额编辑框", "12"); click(w, "开支添加按钮"); });
//   click(window->ui->销售记录添加);
class RecordsFixture : public MainWindowFixture {
protected:
    // Runs `driver` on the next modal window when it opens (it stays open when the driver
    // leaves it open, it is then closed as its close box closes it).
    void on_next_window(std::function<void(QDialog*)> driver);

    // Runs one statement on the ledger through a connection of its own (triggers and the
    // like, to make the database refuse a step).
    bool execute(const QString& statement);
    // The texts of `column` over the rows of `table` in rowid order, as one line each when
    // several columns are asked for ("a|b|c").
    QStringList ledger_rows(const QString& table, const QStringList& columns) const;

    // Selects row `row` of the current module's list, as a click on it does.
    void select_list_row(int row);
    // The cell texts of the current module's list.
    QStringList list_row(int row) const;
    int list_row_count() const;

    // The messages shown so far.
    QStringList shown_texts() const;

    // The objectNames of the modal windows that `operation` opened on `module`.
    QStringList opened_by(int module, const std::function<void()>& operation);
};

// Controls of a window by template name (a failed lookup fails the test).
QWidget* control(QWidget* window, const char* name);
template <typename T>
T* control_as(QWidget* window, const char* name)
{
    return qobject_cast<T*>(control(window, name));
}

// Clears a box and types `text` into it as a user does (edit, multi-line or combo box).
void type(QWidget* window, const char* box, const QString& text);
// The text a box shows (edit, multi-line or combo box).
QString text(QWidget* window, const char* box);
void click(QWidget* window, const char* button);
// Focuses the control and presses Enter on it.
void press_enter(QWidget* window, const char* control_name);
// Selects the pick-list item with this text.
void pick(QWidget* window, const char* list, const QString& item);
QStringList list_items(QWidget* window, const char* list);

}  // namespace fixtally::test

// Readable failure output for texts and text lists.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
