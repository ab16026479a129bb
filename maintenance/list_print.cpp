/*
 * Prints the current module's list through a preview window. main_menu_print_clicked checks for an
 * owner window and the group's rights, then takes the title from list_print_title and the shown
 * list and opens PrintPreviewWindow. Each press of the preview button rebuilds the grid with
 * fill_print_grid_from_list from the edited title and the chosen orientation, so a change shows in
 * the next preview. The grid is built in this order: header rows, page setup, resize to the list,
 * column titles, widths and alignments, grid lines, cell texts, and last the title, which is
 * merged across the final column count.
 */
#include "maintenance/list_print.h"

#include "core/globals.h"
#include "core/group_rights.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "maintenance/print_renderer.h"
#include "platform/clock.h"
#include "platform/input_kind.h"
#include "platform/modal.h"
#include "platform/report_list.h"
#include "ui_print_preview_window.h"

#include <QHeaderView>

namespace fixtally {

namespace {

// The list print's page: A4, 15 / 10 / 15 / 12 mm margins, page numbers at the bottom centre,
// shrunk to the paper width when the table is wider.
PageSetup list_page_setup(bool landscape)
{
    PageSetup page;
    page.a4_paper = true;
    page.landscape = landscape;
    // Margins are in tenths of a millimetre, so 150 means 15 mm.
    page.margin_left = 150;
    page.margin_top = 100;
    page.margin_right = 150;
    page.margin_bottom = 120;
    page.page_numbers = page_number_bottom_centre;
    page.shrink_to_paper_width = true;
    return page;
}

// The list's column alignment as the report list numbers it: 0 left, 1 right, 2 centre.
int list_alignment_code(const platform::ReportListView& list, int column)
{
    // A column whose header gives no alignment reads as no flags and so prints left-aligned, code
    // 0.
    const auto alignment = list.model()
                               ->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                               .value<Qt::Alignment>();
    if (alignment & Qt::AlignRight)
        return 1;
    if (alignment & Qt::AlignHCenter)
        return 2;
    return 0;
}

// A list column's pixel width in tenths of a millimetre (x 3.3, cut to a whole number).
int print_width(int pixels)
{
    // For example, 100 px gives 330 tenths (33 mm), and 7 px gives 231 / 10 = 23.
    return pixels * 33 / 10;
}

}  // namespace

std::optional<QString> list_print_title(int module, int period_index, const QString& period_text)
{
    // period_lists[module] requires these five module numbers to be 0 to 4, in the order of this
    // list.
    static const QString period_lists[] = {
        QStringLiteral("日常开支记录表"), QStringLiteral("维修记录表"),
        QStringLiteral("盈利情况记录表"), QStringLiteral("配件入库记录表"),
        QStringLiteral("配件领取记录表")};
    switch (module) {
        case module_expense:
        case module_repair:
        case module_profit:
        case module_stockin:
        case module_withdrawal:
            // The month items already carry the year; "全年" does not.
            return shop_name + (period_index == 0 ? working_year : QString()) + period_text +
                   period_lists[module];
        case module_stock:
            return shop_name + QStringLiteral("―配件库存记录表");
        case module_contact:
            return shop_name + QStringLiteral("―客户通讯记录表");
        case module_employee:
            return shop_name + QStringLiteral("―员工信息记录表");
        default:
            // With no title, main_menu_print_clicked opens no preview.
            return std::nullopt;
    }
}

PrintGrid fill_print_grid_from_list(const platform::ReportListView& list, const QString& title,
                                    bool landscape)
{
    const platform::ReportListModel& model = *list.list_model();
    const int columns = model.column_count();
    const int rows = model.row_count();

    // The starting layout: a title row with a line under it, and the column-title row.
    PrintGrid grid;
    grid.resize(2, 1);
    grid.cell(0, 0).borders = border_bottom;
    grid.cell(1, 0).borders = border_left | border_top | border_right | border_bottom;
    grid.page = list_page_setup(landscape);

    // rows + 2 makes room for the title and column-title rows: 10 list rows give 12 grid rows.
    // std::max keeps one column, so even a list without columns has a title cell.
    grid.resize(rows + 2, std::max(columns, 1));
    grid.fixed_rows = 2;
    for (int column = 0; column < columns; ++column) {
        grid.set_text(1, column,
                      model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        grid.set_column_width(column, print_width(list.header()->sectionSize(column)));
        // The range covers this column from row 1 through the last data row. The list's alignment
        // code is given plus 4, so a right-aligned column gets 5.
        grid.set_alignment({1, column, rows + 1, 1}, list_alignment_code(list, column) + 4);
    }
    // The full grid lines start at row 1, leaving the title row with only its bottom line.
    grid.set_borders({1, 0, rows + 1, grid.column_count()}, border_grid);

    for (int row = 0; row < rows; ++row) {
        // Pending events are handled once per row, so a long list does not freeze the window while
        // it is copied.
        platform::process_pending_events();
        for (int column = 0; column < columns; ++column)
            grid.set_text(row + 2, column, model.cell(row, column));
    }

    // The title row is merged only now, across the final column count, so it spans every column.
    const CellRange title_row{0, 0, 1, grid.column_count()};
    grid.merge(title_row);
    grid.set_text(0, 0, title);
    grid.set_text_height({0, 0, 1, 1}, 60);
    grid.set_alignment({0, 0, 1, 1}, 5);
    grid.set_bold(title_row, true);
    // A height of 0 hides the title row when there is no title.
    grid.set_row_height(0, title.isEmpty() ? 0 : 150);
    return grid;
}

PrintPreviewWindow::PrintPreviewWindow(platform::ReportListView* list, const QString& title,
                                       bool landscape, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::PrintPreviewWindow>()),
      list_(list),
      landscape_(landscape)
{
    ui->setupUi(this);
    platform::apply_input_kinds(this);
    ui->编辑框_打印标题->setText(title);
    (landscape ? ui->纸张方向_横向 : ui->纸张方向_纵向)->setChecked(true);

    // The orientation is only stored here; it is read at the next preview.
    connect(ui->纸张方向_纵向, &QRadioButton::clicked, this, [this] { landscape_ = false; });
    connect(ui->纸张方向_横向, &QRadioButton::clicked, this, [this] { landscape_ = true; });
    connect(ui->按钮_打印预览, &QPushButton::clicked, this,
            &PrintPreviewWindow::print_preview_button_clicked);
    connect(ui->按钮_取消, &QPushButton::clicked, this, &PrintPreviewWindow::cancel_button_clicked);
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

void PrintPreviewWindow::print_preview_button_clicked()
{
    // The edited title stays in the box for the next preview from this window.
    const QString title = ui->编辑框_打印标题->text();
    const PrintGrid grid = fill_print_grid_from_list(*list_, title, landscape_);
    // With an empty title, the preview takes the window's title as its name.
    open_print_preview(this, grid, title.isEmpty() ? windowTitle() : title);
}

void PrintPreviewWindow::cancel_button_clicked()
{
    reject();
}

void open_list_print_preview(QWidget* owner, platform::ReportListView* list, const QString& title,
                             bool landscape)
{
    PrintPreviewWindow window(list, title, landscape, owner);
    platform::open_modal(&window);
}

void main_menu_print_clicked()
{
    QWidget* window = main_window_owner();
    // Nothing opens when there is no main window or the user's group may not use the module.
    if (!window || !group_may_use_current_module())
        return;
    const std::optional<QString> title =
        list_print_title(current_module(), selected_period(), selected_period_text());
    platform::ReportListView* list = current_module_list();
    // Both a title and a list are needed; the chart module has no title and so prints nothing.
    if (title && list)
        open_list_print_preview(window, list, *title);
}

}  // namespace fixtally
