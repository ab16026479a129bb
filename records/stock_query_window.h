#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class StockQueryWindow;
}

namespace fixtally {

// "配件库存余量查询...": lists every part, or the parts whose name holds a text, in 配件库存列表.
// It changes nothing in the ledger and stays open after a search.
class StockQueryWindow : public QDialog {
    Q_OBJECT
public:
    explicit StockQueryWindow(QWidget* parent = nullptr);
    ~StockQueryWindow() override;

    void show_all_box_toggled(bool ticked);
    void find_button_clicked();
    void cancel_button_clicked();

private:
    std::unique_ptr<Ui::StockQueryWindow> ui;
};

}  // namespace fixtally
