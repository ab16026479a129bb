/*
 * Runs a dialog where the user ticks months and/or the whole year for profit statistics. Saving
 * computes each ticked month's row with compute_month_row and refreshes the module list after each
 * one. If the year box is ticked, it reloads the year list, then reports in one error box every
 * month whose row was not stored. Cancelling rejects the dialog. open_profit_statistics_window
 * shows the dialog as a modal over the main window.
 */
#include "records/profit_statistics_window.h"

#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/month_profit.h"
#include "core/window_openers.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_profit_statistics_window.h"

#include <algorithm>

namespace fixtally {

namespace {

const QString message_title = QStringLiteral("提示...");

}  // namespace

ProfitStatisticsWindow::ProfitStatisticsWindow(QWidget* parent)
    : QDialog(parent), ui(new Ui::ProfitStatisticsWindow)
{
    ui->setupUi(this);
    // Fixes the dialog at the size that setupUi gave it, so it cannot be resized.
    setFixedSize(size());
    connect(ui->盈利情况保存, &QPushButton::clicked, this,
            &ProfitStatisticsWindow::save_button_clicked);
    connect(ui->盈利情况取消, &QPushButton::clicked, this,
            &ProfitStatisticsWindow::cancel_button_clicked);
}

ProfitStatisticsWindow::~ProfitStatisticsWindow() = default;

std::array<QCheckBox*, 12> ProfitStatisticsWindow::month_boxes() const
{
    // The order matters: index 0 is January, which matches the month - 1 lookup in
    // save_button_clicked.
    return {ui->一月选择框, ui->二月选择框, ui->三月选择框,   ui->四月选择框,
            ui->五月选择框, ui->六月选择框, ui->七月选择框,   ui->八月选择框,
            ui->九月选择框, ui->十月选择框, ui->十一月选择框, ui->十二月选择框};
}

void ProfitStatisticsWindow::save_button_clicked()
{
    const std::array<QCheckBox*, 12> boxes = month_boxes();
    const bool whole_year = ui->全年选择框->isChecked();
    // Saving is refused only when neither the year box nor any month box is ticked.
    if (!whole_year &&
        std::none_of(boxes.begin(), boxes.end(), [](QCheckBox* box) { return box->isChecked(); })) {
        platform::message_box(this, QStringLiteral("请先选择需要统计的月份！"), message_title,
                              platform::MB_ICONINFORMATION | platform::MB_OK);
        return;
    }
    QStringList not_stored;
    for (int month = 1; month <= 12; ++month) {
        if (!boxes[std::size_t(month - 1)]->isChecked())
            continue;
        // A failed month is recorded by its month_key and the loop goes on to the remaining
        // months.
        if (!compute_month_row(month))
            not_stored << month_key(month);
        refresh_current_module_list();
    }
    // The year's rows as they are stored; this box computes no month.
    if (whole_year)
        load_profit_year_list();
    // A row the ledger would not write keeps figures that are not the month's: say so.
    if (!not_stored.isEmpty())
        platform::message_box(
            this,
            QStringLiteral("以下月份的盈利统计未能保存：") + not_stored.join(QStringLiteral("、")),
            message_title, platform::MB_ICONERROR | platform::MB_OK);
}

void ProfitStatisticsWindow::cancel_button_clicked()
{
    reject();
}

void open_profit_statistics_window()
{
    // The window lives on the stack, so it is destroyed when this function returns.
    ProfitStatisticsWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
