#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class RestoreWindow;
}

namespace fixtally {

// "恢复数据...": puts a backup in place of the open ledger (under the open ledger's name), or
// deletes a backup.
class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    explicit RestoreWindow(QWidget* parent = nullptr);
    ~RestoreWindow() override;

    std::unique_ptr<Ui::RestoreWindow> ui;

    void restore_button_clicked();         // "恢复", Enter on it, double click in the file box
    void restore_delete_button_clicked();  // "删除"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace fixtally
