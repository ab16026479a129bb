#pragma once
#include "maintenance/print_model.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class RepairSlipWindow;
}

namespace fixtally {

// The repair slip (维修凭证条) of one row of the repair list, given as its cell texts in list
// order: the shop's name over the job's fields and the after-sales phone, one column.
PrintGrid fill_repair_slip(const QStringList& repair_row);

// The repair slip window ("店铺条码打印窗口..."): the slip of the selected repair row, with its
// print and its print preview.
class RepairSlipWindow : public QDialog {
    Q_OBJECT
public:
    explicit RepairSlipWindow(QWidget* parent = nullptr);
    ~RepairSlipWindow() override;

    std::unique_ptr<Ui::RepairSlipWindow> ui;

    void preview_button_clicked();
    void print_button_clicked();
    void cancel_button_clicked();
};

}  // namespace fixtally
