#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class DataResetWindow;
}

namespace fixtally {

// "重置数据...": empties the ticked tables of the open ledger, all of them or none.
class DataResetWindow : public QDialog {
    Q_OBJECT
public:
    explicit DataResetWindow(QWidget* parent = nullptr);
    ~DataResetWindow() override;

    std::unique_ptr<Ui::DataResetWindow> ui;

    void data_reset_confirm_button_clicked();  // "确定重置"
};

}  // namespace fixtally
