#pragma once
#include "maintenance/print_model.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

namespace Ui {
class PrintPreviewWindow;
}

namespace platform {
class ReportListView;
}

namespace fixtally {

// The title of the list print of a module: the shop name, the period (on the modules that have
// one) and the list's name. `period_index` and `period_text` are the period combo's current
// item. Nothing on the chart module.
std::optional<QString> list_print_title(int module, int period_index, const QString& period_text);

// The printable grid of a list as it is shown: the title merged over row 0 (no title row when
// the title is empty), the column titles in row 1, then one row per list row; column widths
// and alignments as the list's, full grid lines below the title, both top rows on every page.
PrintGrid fill_print_grid_from_list(const platform::ReportListView& list, const QString& title,
                                    bool landscape);

// The print preview window ("打印预览"): the title and the paper orientation, then the preview.
class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    PrintPreviewWindow(platform::ReportListView* list, const QString& title, bool landscape,
                       QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    std::unique_ptr<Ui::PrintPreviewWindow> ui;

    void print_preview_button_clicked();
    void cancel_button_clicked();

private:
    platform::ReportListView* list_;
    bool landscape_;
};

// Opens the print preview window for a list, modal and owned by `owner`. The window starts in
// portrait unless `landscape` says otherwise.
void open_list_print_preview(QWidget* owner, platform::ReportListView* list,
                             const QString& title = QStringLiteral("超级列表框 打印预览模块"),
                             bool landscape = false);

}  // namespace fixtally
