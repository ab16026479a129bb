#pragma once
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;

namespace Ui {
class ProfitStatisticsWindow;
}

namespace fixtally {

// Computes the month rows of the working year that the user ticks, and shows the year's list.
class ProfitStatisticsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProfitStatisticsWindow(QWidget* parent = nullptr);
    ~ProfitStatisticsWindow() override;

    std::unique_ptr<Ui::ProfitStatisticsWindow> ui;

    void save_button_clicked();
    void cancel_button_clicked();

private:
    // The boxes of January to December.
    std::array<QCheckBox*, 12> month_boxes() const;
};

}  // namespace fixtally
