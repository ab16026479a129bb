#include "maintenance/repair_slip.h"

#include "core/globals.h"
#include "core/group_rights.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "maintenance/print_renderer.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/report_list.h"
#include "ui_repair_slip_window.h"

namespace fixtally {

namespace {

// Text heights of the slip (tenths of a millimetre): 14 pt for the heading, 12 pt for the rest.
constexpr int heading_height = 49;
constexpr int field_height = 42;

// The slip's rows 2 to 14: each label and the repair list column it shows (-1: an empty row).
// The slip leaves out the cost and profit columns.
struct SlipField {
    const char* label;
    int column;
};
constexpr SlipField slip_fields[] = {
    {"", -1},
    {"维修单号：", 0},
    {"维修日期：", 1},
    {"维修项目：", 2},
    {"规格型号：", 3},
    {"维修数量：", 4},
    {"维修报价：", 5},
    {"维修登记：", 8},
    {"联 系 人：", 9},
    {"联系电话：", 10},
    {"备    注：", 11},
    {"操 作 员：", 12},
    {"", -1},
};

// The slip on paper: the printer's own paper, a 70 mm column, 5 mm margins.
PageSetup slip_page_setup()
{
    PageSetup page;
    page.margin_left = page.margin_top = page.margin_right = page.margin_bottom = 50;
    page.page_numbers = no_page_numbers;
    page.shrink_to_paper_width = true;
    return page;
}

}  // namespace

PrintGrid fill_repair_slip(const QStringList& repair_row)
{
    PrintGrid grid;
    const int rows = 2 + static_cast<int>(std::size(slip_fields));
    grid.resize(rows, 1);
    grid.page = slip_page_setup();
    grid.set_column_width(0, 700);
    for (int row = 0; row < rows; ++row)
        grid.set_row_height(row, 70);
    grid.set_row_height(0, 90);

    // The heading, centred and bold; every other row left-aligned. Texts sit in the middle of
    // their row height.
    grid.set_text(0, 0, shop_name + QStringLiteral("维修凭证条"));
    grid.set_alignment({0, 0, 1, 1}, 5);
    grid.set_bold({0, 0, 1, 1}, true);
    grid.set_text_height({0, 0, 1, 1}, heading_height);
    grid.set_alignment({1, 0, rows - 1, 1}, 4);
    grid.set_text_height({1, 0, rows - 1, 1}, field_height);

    int row = 1;
    for (const SlipField& field : slip_fields) {
        if (field.column >= 0)
            grid.set_text(row, 0, QString::fromUtf8(field.label) + repair_row.value(field.column));
        ++row;
    }
    grid.set_text(row, 0, QStringLiteral("【售后电话】") + shop_phone);
    return grid;
}

RepairSlipWindow::RepairSlipWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::RepairSlipWindow>())
{
    ui->setupUi(this);
    connect(ui->条码打印预览按钮, &QPushButton::clicked, this,
            &RepairSlipWindow::preview_button_clicked);
    connect(ui->条码打印按钮, &QPushButton::clicked, this, &RepairSlipWindow::print_button_clicked);
    connect(ui->条码取消按钮, &QPushButton::clicked, this, &RepairSlipWindow::cancel_button_clicked);

    MainWindow* window = main_window();
    if (window && current_module() == module_repair) {
        const platform::ReportListView* list = window->module_list(module_repair);
        const int selected = list->current_row();
        QStringList cells;
        for (int column = 0; column < list->list_model()->column_count(); ++column)
            cells << list->list_model()->cell(selected, column);
        ui->条码打印高级表格->set_grid(fill_repair_slip(cells));
    }
}

RepairSlipWindow::~RepairSlipWindow() = default;

void RepairSlipWindow::preview_button_clicked()
{
    open_print_preview(this, ui->条码打印高级表格->grid(), windowTitle());
}

void RepairSlipWindow::print_button_clicked()
{
    print_on_default_printer(this, ui->条码打印高级表格->grid());
}

void RepairSlipWindow::cancel_button_clicked()
{
    reject();
}

void main_menu_print_slip_clicked()
{
    MainWindow* window = main_window();
    if (!window || current_module() != module_repair || !group_may_use_current_module())
        return;
    if (window->module_list(module_repair)->current_row() < 0) {
        platform::message_box(window, QStringLiteral("请先选择打印维修记录！"),
                              QStringLiteral("提示..."), platform::MB_ICONINFORMATION);
        return;
    }
    RepairSlipWindow slip(window);
    platform::open_modal(&slip);
}

}  // namespace fixtally
