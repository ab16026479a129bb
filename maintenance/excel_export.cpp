// The export of the current module's list to a new workbook: one sheet row per list row, the
// texts exactly as the list shows them.

#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/excel_exchange.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/message_box.h"
#include "platform/private_file.h"
#include "platform/process.h"
#include "platform/report_list.h"
#include "platform/workbook.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QStatusBar>
#include <memory>

namespace fixtally {

namespace {

using platform::Workbook;

struct ExportLayout {
    const char* name_suffix;
    QStringList titles;
    const char* success_message;
};

const QString text_format = QStringLiteral("@");
// A list column of this many pixels is about one character of the sheet wide.
constexpr double pixels_per_character = 7.0;

// A progress bar in the main window's status bar while an export runs. That is the template's
// status bar with the five parts, found among the window's children: QMainWindow::statusBar()
// would make a second, empty one and lay it over them.
class ExportProgress {
public:
    explicit ExportProgress(int rows)
    {
        MainWindow* window = main_window();
        if (QStatusBar* status = window ? window->findChild<QStatusBar*>() : nullptr) {
            bar_ = std::make_unique<QProgressBar>();
            bar_->setRange(0, rows);
            bar_->setMaximumWidth(200);
            status->addPermanentWidget(bar_.get());
            bar_->show();
        }
    }
    void set_row(int row)
    {
        if (bar_)
            bar_->setValue(row);
    }
    // The save has no steps to count.
    void set_busy()
    {
        if (bar_)
            bar_->setRange(0, 0);
    }

private:
    std::unique_ptr<QProgressBar> bar_;
};

// Every cell is a text cell, so numbers, dates and amounts keep the list's exact text.
void set_text_cell(Workbook& book, int row, int column, const QString& text)
{
    const QString address = Workbook::cell_address(row, column);
    book.set_number_format(address, text_format);
    book.set_value(address, text);
}

void export_list(const ExportLayout& layout)
{
    ExcelWorkGuard guard;
    if (!guard.started())
        return;  // an export is still writing: its workbook stays as it is
    platform::ReportListView* list = current_module_list();
    if (!list)
        return;
    // Exporting on 5 April 2012 proposes 2012年4月5日_日常开支记录 whatever the time of day.
    const QString proposed = platform::datetime_to_text(platform::clock_now().date().startOfDay()) +
                             QString::fromUtf8(layout.name_suffix);
    const QString path = choose_workbook_file(true, proposed);
    if (path.isEmpty())
        return;

    // The rows as the list shows them now: a reload while the export runs changes nothing here.
    const std::vector<QStringList> rows = list->list_model()->rows();
    const int columns = int(layout.titles.size());
    ExportProgress progress(int(rows.size()));
    Workbook book;
    for (int i = 1; i <= columns; ++i) {
        set_text_cell(book, 1, i, layout.titles[i - 1]);
        book.set_column_width(i, list->header()->sectionSize(i - 1) / pixels_per_character);
    }
    ProgressPacer pacer([&progress](int done) { progress.set_row(done); });
    for (int k = 1; k <= int(rows.size()); ++k) {
        pacer.step(k - 1);
        const QStringList& cells = rows[std::size_t(k - 1)];
        for (int i = 1; i <= columns; ++i)
            set_text_cell(book, k + 1, i, i - 1 < cells.size() ? cells[i - 1] : QString());
    }
    progress.set_busy();
    if (!save_workbook(book, path)) {
        platform::message_box(main_window(),
                              QStringLiteral("EXCEL表保存失败，请检查文件是否被占用或目录是否可写！\r\n") +
                                  path,
                              QStringLiteral("提示..."), platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    // A workbook is made to be passed on: the mode of any new file, not the owner-only mode of
    // its working file.
    platform::give_new_file_mode(path);
    platform::message_box(main_window(), QString::fromUtf8(layout.success_message),
                          QStringLiteral("提示..."), platform::MB_ICONINFORMATION | platform::MB_OK);
    platform::open_url(path);
}

}  // namespace

void export_expense_list_xls()
{
    static const ExportLayout layout{
        "_日常开支记录", sheet_titles({"序号", "开支日期", "开支项目", "开支金额", "备注", "操作员"}),
        "日常开支记录导出成功!"};
    export_list(layout);
}

void export_repair_list_xls()
{
    static const ExportLayout layout{
        "_维修记录",
        sheet_titles({"维修单号", "维修日期", "维修项目", "规格型号", "数量", "维修报价", "维修成本",
                "维修利润", "登记", "联系人", "联系电话", "备注", "录入员"}),
        "维修记录导出成功!"};
    export_list(layout);
}

void export_profit_list_xls()
{
    static const ExportLayout layout{
        "_盈利情况记录",
        sheet_titles({"统计年月", "开支金额", "维修纯利", "配件进货金额", "店铺利润估值"}),
        "盈利情况记录导出成功!"};
    export_list(layout);
}

void export_stockin_list_xls()
{
    static const ExportLayout layout{
        "_配件入库记录",
        sheet_titles({"序号", "入库日期", "配件名称", "入库数量", "单价", "总金额", "录入员", "备注"}),
        "配件入库记录导出成功!"};
    export_list(layout);
}

void export_withdrawal_list_xls()
{
    static const ExportLayout layout{
        "_配件领取记录",
        sheet_titles({"序号", "领取日期", "领取员工", "配件名称", "领取数量", "录入员", "备注"}),
        "配件配件领取记录导出成功!"};
    export_list(layout);
}

void export_stock_list_xls()
{
    static const ExportLayout layout{
        "_配件库存记录", sheet_titles({"配件名称", "配件库存数量", "配件进货单价", "配件进货总金额"}),
        "配件库存记录导出成功!"};
    export_list(layout);
}

void export_contact_list_xls()
{
    static const ExportLayout layout{
        "_通讯记录",
        contact_sheet_titles(),
        "通讯记录导出成功!"};
    export_list(layout);
}

void export_employee_list_xls()
{
    static const ExportLayout layout{
        "_员工信息记录",
        employee_sheet_titles(),
        "员工信息记录导出成功!"};
    export_list(layout);
}

}  // namespace fixtally
