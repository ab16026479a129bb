#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class StockEditWindow;
}

namespace fixtally {

// "配件库存修改...": an administrator overwrites the stock count and the purchase price of the
// part selected in 配件库存列表. It closes after a change that the ledger took.
class StockEditWindow : public QDialog {
    Q_OBJECT
public:
    explicit StockEditWindow(QWidget* parent = nullptr);
    ~StockEditWindow() override;

    void modify_button_clicked();
    void cancel_button_clicked();

private:
    std::unique_ptr<Ui::StockEditWindow> ui;
};

}  // namespace fixtally
