#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class DataUpgradeWindow;
}

namespace fixtally {

// "升级数据...": adds to the open ledger the columns that later versions brought.
class DataUpgradeWindow : public QDialog {
    Q_OBJECT
public:
    explicit DataUpgradeWindow(QWidget* parent = nullptr);
    ~DataUpgradeWindow() override;

    std::unique_ptr<Ui::DataUpgradeWindow> ui;

    void upgrade_button_clicked();  // "升级"
};

}  // namespace fixtally
