/*
 * Supplies the records tests' helpers. Modal-window drivers are queued on the test script, and the
 * ledger is reached directly through connections of their own. Other helpers read and click the
 * current module's report list. Free functions find a window's controls by objectName and type,
 * click, press Enter or pick in them. Lookups report failures through gtest assertions, so a
 * missing control names itself in the output. The script also collects opened modal names and
 * shown messages, which opened_by and shown_texts read back.
 */
#include "support/records_fixture.h"

#include "core/ledger_schema.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "core/settings.h"
#include "platform/database.h"
#include "platform/report_list.h"
#include "records/record_values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace fixtally::test {

void RecordsFixture::on_next_window(std::function<void(QDialog*)> driver)
{
    // push_back keeps drivers in call order, so several calls queue one driver per window in the
    // order the windows open.
    script.modal_drivers.push_back(std::move(driver));
}

bool RecordsFixture::execute(const QString& statement)
{
    platform::Connection connection;
    // The && short-circuits: the statement only runs when the ledger opened, and the result is
    // false when either step fails.
    return connection.open(ledger_path(), ledger_password()) && connection.execute(statement);
}

QStringList RecordsFixture::ledger_rows(const QString& table, const QStringList& columns) const
{
    platform::Connection connection;
    // A ledger that will not open gives an empty list, which the test's comparison then reports as
    // a mismatch.
    if (!connection.open(ledger_path(), ledger_password()))
        return {};
    platform::Recordset records;
    records.attach(&connection);
    // Ordering by rowid keeps the output stable from run to run instead of depending on the query
    // plan.
    records.open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    QStringList rows;
    for (records.first(); !records.end_of_data(); records.next()) {
        QStringList cells;
        for (const QString& column : columns) cells << records.read_text(column);
        // Cells of one row are joined with "|", so columns {"a", "b"} over a row holding 1 and 2
        // give "1|2".
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void RecordsFixture::select_list_row(int row)
{
    platform::ReportListView* list = current_module_list();
    // ASSERT_* in a void helper only returns from the helper, so the calling test continues after
    // a failure, already marked failed.
    ASSERT_TRUE(list);
    // Clicking the centre of the row's first cell selects it as a user does, so the list's own
    // click handling runs instead of the selection being set directly.
    const QPoint centre = list->visualRect(list->list_model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(list->current_row(), row);
}

QStringList RecordsFixture::list_row(int row) const
{
    const platform::ReportListModel* model = current_module_list()->list_model();
    QStringList cells;
    for (int column = 0; column < model->column_count(); ++column)
        cells << model->cell(row, column);
    return cells;
}

int RecordsFixture::list_row_count() const
{
    return current_module_list()->list_model()->rowCount();
}

QStringList RecordsFixture::opened_by(int module, const std::function<void()>& operation)
{
    switch_module(module);
    // Clearing after switch_module means the result holds only the modals that `operation` opened,
    // not those opened by switching modules or by earlier steps.
    script.opened_modals.clear();
    operation();
    return script.opened_modals;
}

QStringList RecordsFixture::shown_texts() const
{
    QStringList texts;
    for (const platform::ShownMessage& message : script.shown_messages) texts << message.text;
    return texts;
}

QWidget* control(QWidget* window, const char* name)
{
    auto* found = window->findChild<QWidget*>(QString::fromUtf8(name));
    // EXPECT rather than ASSERT, so the helper can still return null to its caller; the message
    // names the missing control.
    EXPECT_TRUE(found) << "no control " << name;
    return found;
}

void type(QWidget* window, const char* box, const QString& text)
{
    QWidget* target = control(window, box);
    // Each kind of box is cleared its own way. A combo box without a line edit, or any other
    // widget, is typed into without clearing.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->clear();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(target))
        edit->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        combo->lineEdit()->clear();
    target->setFocus();
    // QTest types ASCII only; other characters arrive as a key event carrying their text, as
    // an input method delivers them.
    for (const QChar c : text) {
        // Example: "A中" sends 'A' through keyClick and '中' as one KeyPress event carrying its
        // text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
        } else {
            // Only a press is sent, with no matching release.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
}

QString text(QWidget* window, const char* box)
{
    return control_text(control(window, box));
}

void click(QWidget* window, const char* button)
{
    // control_as gives null when the control is not a button; a missing control is already
    // reported by control's EXPECT.
    QTest::mouseClick(control_as<QAbstractButton>(window, button), Qt::LeftButton);
}

void press_enter(QWidget* window, const char* control_name)
{
    QWidget* target = control(window, control_name);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
}

void pick(QWidget* window, const char* list, const QString& item)
{
    auto* box = control_as<QListWidget>(window, list);
    // Match is exact on the item text, and only the first matching item is clicked.
    const QList<QListWidgetItem*> found = box->findItems(item, Qt::MatchExactly);
    // ASSERT returns from this helper, so no click is attempted for a missing item.
    ASSERT_FALSE(found.isEmpty()) << "no item " << item.toStdString();
    const QRect place = box->visualItemRect(found.first());
    // The click lands on the item's centre in the viewport, so selection signals fire as they do
    // for a mouse.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, place.center());
}

QStringList list_items(QWidget* window, const char* list)
{
    auto* box = control_as<QListWidget>(window, list);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->item(i)->text();
    return items;
}

}  // namespace fixtally::test
