/*
 * StockEditWindow changes one part's stock count and purchase price in 配件名称表, starting from the
 * row selected in the main window's current list. The constructor copies that row's first three
 * cells into the name, count and price boxes; the modify button checks them, updates the single
 * row whose name is the list row's, refreshes the main list and closes with accept.
 */
#include "records/stock_edit_window.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "platform/database.h"
#include "platform/input_kind.h"
#include "platform/modal.h"
#include "records/enter_keys.h"
#include "records/part_stock.h"
#include "records/record_values.h"
#include "records/record_window.h"
#include "ui_stock_edit_window.h"

namespace fixtally {

StockEditWindow::StockEditWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::StockEditWindow>())
{
    ui->setupUi(this);
    // Pins the window at its template size.
    setFixedSize(size());
    platform::apply_input_kinds(this);
    // Cells 0, 1 and 2 of the selected row are taken as name, stock count and price.
    ui->库存配件名称编辑框->setText(current_list_selected_cell(0));
    ui->配件库存数量编辑框->setText(current_list_selected_cell(1));
    ui->配件单价编辑框->setText(current_list_selected_cell(2));
    connect(ui->配件库存修改按钮, &QPushButton::clicked, this,
            &StockEditWindow::modify_button_clicked);
    connect(ui->配件库存取消按钮, &QPushButton::clicked, this,
            &StockEditWindow::cancel_button_clicked);
    install_enter_keys(this, {});
}

StockEditWindow::~StockEditWindow() = default;

void StockEditWindow::modify_button_clicked()
{
    // The price box may be empty; only the name and the count are required.
    if (ui->库存配件名称编辑框->text().isEmpty() || ui->配件库存数量编辑框->text().isEmpty()) {
        show_notice(this, QStringLiteral("配件库存记录内容不完整！"));
        return;
    }
    // The count must be a plain integer inside the stock range, or the range notice is shown and
    // nothing is written.
    const std::optional<qint64> count = strict_integer(ui->配件库存数量编辑框->text());
    if (!count || !fits_stock_count(*count)) {
        show_notice(this, stock_count_range_message());
        return;
    }
    // The key is the list row's, not the name box's; a part that is gone since the list was
    // loaded changes no row and is no success.
    if (!execute_on_one_row(
            QStringLiteral("UPDATE 配件名称表 SET 配件库存数量=?,"
                           "配件进货价=? WHERE 配件名称=?"),
            {*count, amount_in_cents(ui->配件单价编辑框->text()), current_list_selected_cell(0)})) {
        show_notice(this, QStringLiteral("更改配件库存记录数据失败"));
        return;
    }
    // The main list is refreshed before the notice, so it already shows the new count behind it.
    refresh_current_module_list();
    show_notice(this, QStringLiteral("更改配件库存记录数据成功！"));
    // Closing with accept only after success keeps the window open for another try after any
    // failure.
    accept();
}

void StockEditWindow::cancel_button_clicked()
{
    reject();
}

void open_stock_edit_window()
{
    // 管理员 only, whatever reached this: the button, the menu or the list's double click.
    if (!main_window() || current_user_rights != 1)
        return;
    StockEditWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
