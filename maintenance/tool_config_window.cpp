#include "maintenance/tool_config_window.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/module_switch.h"
#include "core/notice.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/clock.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/visual_style.h"
#include "ui_tool_config_window.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace fixtally {

QString tool_config_year;

namespace {

constexpr int first_config_year = 2011;
constexpr int year_button_step = 22;  // the template's rows, top to bottom

std::vector<QRadioButton*> template_year_buttons(Ui::ToolConfigWindow& ui)
{
    return {ui.配置2011单选框, ui.配置2012单选框, ui.配置2013单选框, ui.配置2014单选框,
            ui.配置2015单选框, ui.配置2016单选框, ui.配置2017单选框, ui.配置2018单选框,
            ui.配置2019单选框, ui.配置2020单选框, ui.配置2021单选框, ui.配置2022单选框};
}

// Looks "1" to "4" in order: blue, green, silver, the skin.
std::array<QRadioButton*, 4> look_buttons(Ui::ToolConfigWindow& ui)
{
    return {ui.XP蓝色风格单选框, ui.XP绿色风格单选框, ui.XP银色风格单选框, ui.QQ风格单选框};
}

}  // namespace

ToolConfigWindow::ToolConfigWindow(QWidget* parent) : QDialog(parent), ui(new Ui::ToolConfigWindow)
{
    ui->setupUi(this);
    add_later_years();
    setFixedSize(size());
    platform::apply_input_kinds(this);
    connect(ui->工具配置保存按钮, &QPushButton::clicked, this,
            &ToolConfigWindow::save_button_clicked);
    connect(ui->工具配置取消按钮, &QPushButton::clicked, this,
            &ToolConfigWindow::cancel_button_clicked);
    fill_controls();
}

ToolConfigWindow::~ToolConfigWindow() = default;

// The template's years end in 2022; the years since, up to next year, follow below them in the
// same group, which grows (and the window with it), so the year a shop works in can be chosen.
void ToolConfigWindow::add_later_years()
{
    year_buttons_ = template_year_buttons(*ui);
    const QRadioButton* last = year_buttons_.back();
    const int last_year = std::max(platform::today().year() + 1, first_config_year);
    QRect place = last->geometry();
    for (int year = first_config_year + int(year_buttons_.size()); year <= last_year; ++year) {
        place.translate(0, year_button_step);
        auto* button = new QRadioButton(QStringLiteral("%1年").arg(year), ui->分组框1);
        button->setObjectName(QStringLiteral("配置%1单选框").arg(year));
        button->setGeometry(place);
        year_buttons_.push_back(button);
    }
    const int grown = place.bottom() - last->geometry().bottom();
    if (grown <= 0)
        return;
    ui->分组框1->resize(ui->分组框1->width(), ui->分组框1->height() + grown);
    resize(width(), std::max(height(), ui->分组框1->geometry().bottom() + 1 + ui->分组框1->y()));
}

void ToolConfigWindow::fill_controls()
{
    tool_config_year = read_setting(QStringLiteral("year"));
    for (std::size_t i = 0; i < year_buttons_.size(); ++i)
        year_buttons_[i]->setChecked(tool_config_year ==
                                     QString::number(first_config_year + int(i)));

    ui_style = read_setting(QStringLiteral("style"));
    const QString style = ui_style.isEmpty() ? QStringLiteral("1") : ui_style;
    const auto looks = look_buttons(*ui);
    for (std::size_t i = 0; i < looks.size(); ++i)
        looks[i]->setChecked(style == QString::number(int(i) + 1));

    ui->店铺配置编辑框->setText(shop_name);
    ui->店铺电话编辑框->setText(shop_phone);
}

std::optional<QString> ToolConfigWindow::chosen_year() const
{
    for (std::size_t i = 0; i < year_buttons_.size(); ++i) {
        if (year_buttons_[i]->isChecked())
            return QString::number(first_config_year + int(i));
    }
    return std::nullopt;
}

std::optional<int> ToolConfigWindow::chosen_look() const
{
    const auto looks = look_buttons(*ui);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        if (looks[i]->isChecked())
            return int(i) + 1;
    }
    return std::nullopt;
}

void ToolConfigWindow::save_button_clicked()
{
    // The settings are written together and taken into use only once written: a configuration
    // that did not reach "config.ini" would be lost at the next start although it shows now.
    // A save that fails changes nothing and leaves the window open to try again.
    const std::optional<QString> year = chosen_year();
    const QString name = ui->店铺配置编辑框->text();
    const QString phone = ui->店铺电话编辑框->text();
    const std::optional<int> look = chosen_look();
    std::vector<platform::ProfileEntry> settings;
    if (year)
        settings.push_back({QStringLiteral("year"), *year});
    settings.push_back({QStringLiteral("MyName"), name});
    settings.push_back({QStringLiteral("TEL"), phone});
    if (look)
        settings.push_back({QStringLiteral("style"), QString::number(*look)});
    const platform::WriteOutcome saved = save_settings(settings);
    if (!platform::took_effect(saved)) {
        platform::message_box(this, QStringLiteral("配置保存失败：无法写入 config.ini。"),
                              QStringLiteral("提示..."), platform::MB_ICONERROR);
        return;
    }

    if (year) {
        working_year = *year;
        fill_period_combo();
        refresh_current_module_list();
    }
    shop_name = name;
    shop_phone = phone;
    // The skin (4) is applied by the login window at the next start.
    if (look && *look <= 3)
        platform::apply_visual_style(*look);
    // One the disk did not confirm is told so.
    platform::message_box(this,
                          done_text(QStringLiteral("店铺名称设置成功，显示效果需重启工具。"), saved),
                          QStringLiteral("提示..."), platform::MB_ICONINFORMATION);
    if (year)
        accept();
}

void ToolConfigWindow::cancel_button_clicked()
{
    reject();
}

void main_menu_tool_config_clicked()
{
    ToolConfigWindow window(QApplication::activeWindow());
    platform::open_modal(&window);
}

}  // namespace fixtally
