// The export of the current module's list to a new workbook: one sheet row per list row, the
// texts exactly as the list shows them.

#include "core/main_window.h"
#include "core/notice.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/excel_exchange.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/report_list.h"
#include "platform/workbook_writer.h"

#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <functional>
#include <vector>

namespace fixtally {

namespace {

using platform::ReportListModel;

struct ExportLayout {
    const char* name_suffix;
    QStringList titles;
    const char* success_message;
};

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
            bar_ = new QProgressBar;
            bar_->setRange(0, rows);
            bar_->setMaximumWidth(200);
            status->addPermanentWidget(bar_);
            bar_->show();
        }
    }
    // The status bar owns the bar once it shows it, and takes it along if the window goes first.
    ~ExportProgress() { delete bar_.data(); }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;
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
    QPointer<QProgressBar> bar_;
};

// The list's texts row by row, read from the list as they are written: a list of 100,000 rows
// is never copied whole. They stay the texts the list showed when the export began: just before
// the list changes (a reload or a sort while the export processes events), the rows not yet
// read are copied and the export goes on from the copy.
class ListRows {
public:
    ListRows(ReportListModel* model, int columns)
        : model_(model), count_(model->row_count()), columns_(columns)
    {
        const auto keep = [this] { keep_rest(); };
        connect_all(
            keep, &ReportListModel::modelAboutToBeReset, &ReportListModel::layoutAboutToBeChanged,
            &ReportListModel::rowsAboutToBeInserted, &ReportListModel::rowsAboutToBeRemoved,
            &ReportListModel::rowsAboutToBeMoved, &ReportListModel::columnsAboutToBeInserted,
            &ReportListModel::columnsAboutToBeRemoved, &ReportListModel::columnsAboutToBeMoved);
    }
    int count() const { return count_; }
    // The texts of `row` (rows are read once each, in order) into `texts`; false when the list
    // is gone (its window was closed).
    bool read(int row, QStringList& texts)
    {
        texts.clear();
        if (kept_from_ >= 0) {
            texts = std::move(kept_[std::size_t(row - kept_from_)]);
        } else {
            if (!model_)
                return false;
            for (int column = 0; column < columns_; ++column)
                texts.append(model_->cell(row, column));
        }
        next_ = row + 1;
        return true;
    }

private:
    template <typename... Changes>
    void connect_all(const std::function<void()>& slot, Changes... changes)
    {
        (QObject::connect(model_.data(), changes, &context_, slot), ...);
    }
    void keep_rest()
    {
        if (kept_from_ >= 0 || !model_)
            return;
        kept_from_ = next_;
        kept_.reserve(std::size_t(count_ - next_));
        for (int row = next_; row < count_; ++row) {
            QStringList texts;
            for (int column = 0; column < columns_; ++column)
                texts.append(model_->cell(row, column));
            kept_.push_back(std::move(texts));
        }
    }

    QPointer<ReportListModel> model_;
    int count_;
    int columns_;
    int next_ = 0;
    int kept_from_ = -1;  // the first row of kept_, -1 while the rows come from the list
    std::vector<QStringList> kept_;
    QObject context_;  // ends the connections with the reader
};

void export_list(const ExportLayout& layout)
{
    ExcelWorkGuard guard;
    if (!guard.started())
        return;  // an export is still writing: its workbook stays as it is
    platform::ReportListView* list = current_module_list();
    if (!list)
        return;
    // Without the library no workbook can be written: say so before a file is asked for.
    const QString missing_library = platform::workbook_writer_library_failure();
    if (!missing_library.isEmpty()) {
        platform::message_box(main_window(),
                              QStringLiteral("不能写EXCEL表：缺少程序库 %1（%2），请重新安装本程序！")
                                  .arg(QString::fromUtf8(platform::xlsxwriter_library_name),
                                       missing_library),
                              QStringLiteral("提示..."), platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    // Exporting on 5 April 2012 proposes 2012年4月5日_日常开支记录 whatever the time of day.
    const QString proposed = platform::datetime_to_text(platform::clock_now().date().startOfDay()) +
                             QString::fromUtf8(layout.name_suffix);
    const QString path = choose_workbook_file(true, proposed);
    if (path.isEmpty())
        return;

    const int columns = int(layout.titles.size());
    ListRows rows(list->list_model(), columns);
    ExportProgress progress(rows.count());
    // Every cell is a text cell, so numbers, dates and amounts keep the list's exact text.
    platform::WorkbookWriter book;
    bool written = book.open(path);
    for (int i = 1; i <= columns; ++i)
        book.set_column_width(i, list->header()->sectionSize(i - 1) / pixels_per_character);
    written = written && book.write_row(layout.titles);
    // The library writes each row on a worker while the next ones are read from the list.
    WorkbookRowFeed feed(book);
    ProgressPacer pacer([&progress](int done) { progress.set_row(done); });
    QStringList texts;
    for (int k = 0; written && k < rows.count(); ++k) {
        pacer.step(k);
        if (!rows.read(k, texts))
            return;  // the main window is gone: nothing is left to report to
        written = feed.push(std::move(texts));
    }
    progress.set_busy();
    const platform::WriteOutcome saved = written ? feed.finish() : platform::WriteOutcome::failed;
    if (!platform::took_effect(saved)) {
        platform::message_box(
            main_window(),
            QStringLiteral("EXCEL表保存失败，请检查文件是否被占用或目录是否可写！\r\n") + path,
            QStringLiteral("提示..."), platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    platform::message_box(main_window(), done_text(QString::fromUtf8(layout.success_message), saved),
                          QStringLiteral("提示..."),
                          platform::MB_ICONINFORMATION | platform::MB_OK);
    platform::open_url(path);
}

}  // namespace

void export_expense_list_xls()
{
    static const ExportLayout layout{
        "_日常开支记录",
        sheet_titles({"序号", "开支日期", "开支项目", "开支金额", "备注", "操作员"}),
        "日常开支记录导出成功!"};
    export_list(layout);
}

void export_repair_list_xls()
{
    static const ExportLayout layout{
        "_维修记录",
        sheet_titles({"维修单号", "维修日期", "维修项目", "规格型号", "数量", "维修报价",
                      "维修成本", "维修利润", "登记", "联系人", "联系电话", "备注", "录入员"}),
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
    static const ExportLayout layout{"_配件入库记录",
                                     sheet_titles({"序号", "入库日期", "配件名称", "入库数量",
                                                   "单价", "总金额", "录入员", "备注"}),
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
        "_配件库存记录",
        sheet_titles({"配件名称", "配件库存数量", "配件进货单价", "配件进货总金额"}),
        "配件库存记录导出成功!"};
    export_list(layout);
}

void export_contact_list_xls()
{
    static const ExportLayout layout{"_通讯记录", contact_sheet_titles(), "通讯记录导出成功!"};
    export_list(layout);
}

void export_employee_list_xls()
{
    static const ExportLayout layout{"_员工信息记录", employee_sheet_titles(),
                                     "员工信息记录导出成功!"};
    export_list(layout);
}

}  // namespace fixtally
