/*
 * A fixed-size dialog that lists every part, or only the parts whose name contains a typed text,
 * by reloading the main window's stock list. The "show all" box switches it between these two
 * modes: it disables the name box and relabels the find button. Clicking find then either opens
 * the whole stock table or runs a name search. open_stock_query_window shows the dialog modally
 * over the main window.
 */
#include "records/stock_query_window.h"

#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/window_openers.h"
#include "platform/input_kind.h"
#include "platform/modal.h"
#include "records/enter_keys.h"
#include "records/like_search.h"
#include "records/record_window.h"
#include "ui_stock_query_window.h"

namespace fixtally {

StockQueryWindow::StockQueryWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::StockQueryWindow>())
{
    ui->setupUi(this);
    // Locks the dialog at the size the template gave it.
    setFixedSize(size());
    platform::apply_input_kinds(this);
    connect(ui->配件库存选择框, &QCheckBox::toggled, this, &StockQueryWindow::show_all_box_toggled);
    connect(ui->配件库存查找按钮, &QPushButton::clicked, this,
            &StockQueryWindow::find_button_clicked);
    connect(ui->配件库存取消按钮, &QPushButton::clicked, this,
            &StockQueryWindow::cancel_button_clicked);
    install_enter_keys(this, {});
}

StockQueryWindow::~StockQueryWindow() = default;

void StockQueryWindow::show_all_box_toggled(bool ticked)
{
    // "确定" confirms listing every part; "查找" starts a search by name.
    ui->配件库存查找按钮->setText(ticked ? QStringLiteral("确定") : QStringLiteral("查找"));
    ui->配件名称查找编辑框->setEnabled(!ticked);
}

void StockQueryWindow::find_button_clicked()
{
    // When the box is ticked, any text left in the disabled name box is ignored.
    if (ui->配件库存选择框->isChecked()) {
        open_stock_table();
        load_stock_list();
        return;
    }
    const QString name = ui->配件名称查找编辑框->text();
    if (name.isEmpty()) {
        show_notice(this, QStringLiteral("查找内容不能空！"));
        return;
    }
    // The search looks in 配件名称表's 配件名称 column and reloads the list through load_stock_list. If
    // nothing matches, it shows the given message instead.
    show_like_matches(this, QStringLiteral("配件名称表"), QStringLiteral("配件名称"), name,
                      QStringLiteral("没有查到此配件名称记录！"), load_stock_list);
}

void StockQueryWindow::cancel_button_clicked()
{
    reject();
}

void open_stock_query_window()
{
    // Without a main window there is nothing to parent the dialog to, so nothing opens. The dialog
    // is a local, so it lives only while open_modal runs.
    if (!main_window())
        return;
    StockQueryWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
