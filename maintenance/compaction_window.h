#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class CompactionWindow;
}

namespace fixtally {

// "数据压缩...": compacts a backup file of the backup folder. The open ledger and its
// connection are not touched.
class CompactionWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompactionWindow(QWidget* parent = nullptr);
    ~CompactionWindow() override;

    std::unique_ptr<Ui::CompactionWindow> ui;

    void compact_button_clicked();  // "压缩"
};

}  // namespace fixtally
