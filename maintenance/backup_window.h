#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class BackupWindow;
}

namespace fixtally {

// "备份数据...": copies the open ledger into the backup folder under a dated name.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* parent = nullptr);
    ~BackupWindow() override;

    std::unique_ptr<Ui::BackupWindow> ui;

    void backup_button_clicked();  // "备份"
};

}  // namespace fixtally
