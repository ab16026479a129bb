#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class SponsorWindow;
}

namespace fixtally {

// "赞助/支持我们...": the ways to support the maker.
class SponsorWindow : public QDialog {
    Q_OBJECT
public:
    explicit SponsorWindow(QWidget* parent = nullptr);
    ~SponsorWindow() override;

    std::unique_ptr<Ui::SponsorWindow> ui;

    void ok_button_clicked();
};

}  // namespace fixtally
