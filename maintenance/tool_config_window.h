#pragma once
#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

class QRadioButton;

namespace Ui {
class ToolConfigWindow;
}

namespace fixtally {

// The year text that "config.ini" held when the tool configuration window opened.
extern QString tool_config_year;

// "工具配置...": working year, shop name and phone, and the look.
class ToolConfigWindow : public QDialog {
    Q_OBJECT
public:
    explicit ToolConfigWindow(QWidget* parent = nullptr);
    ~ToolConfigWindow() override;

    std::unique_ptr<Ui::ToolConfigWindow> ui;

    void save_button_clicked();
    void cancel_button_clicked();

private:
    void add_later_years();
    void fill_controls();
    // The year and the look whose buttons are ticked, if any.
    std::optional<QString> chosen_year() const;
    std::optional<int> chosen_look() const;

    // The year buttons from 2011 on, one a year.
    std::vector<QRadioButton*> year_buttons_;
};

}  // namespace fixtally
