#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class LedgerOpenWindow;
}

namespace fixtally {

// "打开账册..." and "导入/导出账册...": one window in two modes, chosen by
// `record_window_mode` ("打开" or "导入") when it is created.
class LedgerOpenWindow : public QDialog {
    Q_OBJECT
public:
    explicit LedgerOpenWindow(QWidget* parent = nullptr);
    ~LedgerOpenWindow() override;

    std::unique_ptr<Ui::LedgerOpenWindow> ui;

    void open_ledger_button_clicked();    // "打开"
    void import_ledger_button_clicked();  // "导入"
    void export_ledger_button_clicked();  // "导出"
};

}  // namespace fixtally
