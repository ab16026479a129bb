#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class LedgerManageWindow;
}

namespace fixtally {

// "新建/删除帐册...": makes a new empty ledger in the ledger folder, or deletes one that is
// not open. The new ledger does not become the open one.
class LedgerManageWindow : public QDialog {
    Q_OBJECT
public:
    explicit LedgerManageWindow(QWidget* parent = nullptr);
    ~LedgerManageWindow() override;

    std::unique_ptr<Ui::LedgerManageWindow> ui;

    void new_ledger_create_button_clicked();  // "创建"
    void new_ledger_delete_button_clicked();  // "删除"
};

}  // namespace fixtally
