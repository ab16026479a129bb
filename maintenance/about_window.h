#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class AboutWindow;
}

namespace fixtally {

// "关于Fixtally...": the program's picture, the maker's credit and its home page.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
    ~AboutWindow() override;

    std::unique_ptr<Ui::AboutWindow> ui;

    void image_button_clicked();
    void link_label_clicked();
    void ok_button_clicked();
};

}  // namespace fixtally
