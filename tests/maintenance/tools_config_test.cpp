#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/tool_config_window.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"
#include "ui_tool_config_window.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace fixtally {
namespace {

const QString saved_message = QStringLiteral("店铺名称设置成功，显示效果需重启工具。");

class ToolConfigTest : public test::MainWindowFixture {
protected:
    // Opens the window through the menu and lets `drive` work it; returns whether it was
    // still open when the driver finished.
    bool run_window(const std::function<void(ToolConfigWindow&)>& drive)
    {
        bool still_open = false;
        script.modal_drivers.push_back([&](QDialog* dialog) {
            auto* window = qobject_cast<ToolConfigWindow*>(dialog);
            ASSERT_NE(window, nullptr);
            drive(*window);
            still_open = window->isVisible();
        });
        main_menu_tool_config_clicked();
        return still_open;
    }

    QString setting(const char* key) const { return read_setting(QString::fromUtf8(key)); }
};

TEST_F(ToolConfigTest, FillsFromTheSettings)
{
    prepare({.shop_name = QStringLiteral("小王维修店")});
    folder.write_setting(QStringLiteral("style"), QStringLiteral("3"));
    shop_phone = QStringLiteral("0571-1234567");
    run_window([](ToolConfigWindow& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("工具配置..."));
        EXPECT_TRUE(window.ui->配置2012单选框->isChecked());
        EXPECT_FALSE(window.ui->配置2011单选框->isChecked());
        EXPECT_TRUE(window.ui->XP银色风格单选框->isChecked());
        EXPECT_EQ(window.ui->店铺配置编辑框->text(), QStringLiteral("小王维修店"));
        EXPECT_EQ(window.ui->店铺电话编辑框->text(), QStringLiteral("0571-1234567"));
    });
    EXPECT_EQ(tool_config_year, QStringLiteral("2012"));
    EXPECT_EQ(ui_style, QStringLiteral("3"));
}

TEST_F(ToolConfigTest, StylesSelectTheirButtons)
{
    prepare();
    const std::pair<QString, const char*> cases[] = {
        {QString(), "XP蓝色风格单选框"}, {QStringLiteral("1"), "XP蓝色风格单选框"},
        {QStringLiteral("2"), "XP绿色风格单选框"}, {QStringLiteral("4"), "QQ风格单选框"},
        {QStringLiteral("7"), nullptr}};
    for (const auto& [style, button] : cases) {
        folder.write_setting(QStringLiteral("style"), style);
        run_window([&](ToolConfigWindow& window) {
            for (QRadioButton* look : window.ui->分组框3->findChildren<QRadioButton*>())
                EXPECT_EQ(look->isChecked(), button && look->objectName() == QString::fromUtf8(button))
                    << style.toStdString() << " " << look->objectName().toStdString();
        });
    }
}

TEST_F(ToolConfigTest, SavingAYearReloadsTheListAndCloses)
{
    prepare({.shop_name = QStringLiteral("旧店名")});
    insert_row(QStringLiteral("日常开支表"),
               {{QStringLiteral("开支日期"), QStringLiteral("2012-03-05")},
                {QStringLiteral("开支金额"), 10.0}});
    insert_row(QStringLiteral("日常开支表"),
               {{QStringLiteral("开支日期"), QStringLiteral("2013-03-07")},
                {QStringLiteral("开支金额"), 20.0}});
    insert_row(QStringLiteral("日常开支表"),
               {{QStringLiteral("开支日期"), QStringLiteral("2013-03-08")},
                {QStringLiteral("开支金额"), 30.0}});
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->module_list(0)->list_model()->row_count(), 1);

    int rows_at_message = -1;
    QString combo_at_message;
    const bool still_open = run_window([&](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2013单选框, Qt::LeftButton);
        window.ui->店铺配置编辑框->clear();
        QTest::keyClicks(window.ui->店铺电话编辑框, QStringLiteral("88"));
        QTest::mouseClick(window.ui->XP绿色风格单选框, Qt::LeftButton);
        // What the message box sees: the list is already reloaded.
        script.message_answers.clear();
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
        rows_at_message = main->module_list(0)->list_model()->row_count();
        combo_at_message = main->ui->销售记录组合框->itemText(1);
    });
    EXPECT_FALSE(still_open);
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, saved_message);
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x40);

    EXPECT_EQ(setting("year"), QStringLiteral("2013"));
    EXPECT_EQ(working_year, QStringLiteral("2013"));
    EXPECT_EQ(rows_at_message, 2);
    EXPECT_EQ(combo_at_message, QStringLiteral("2013年1月"));
    // An empty shop name is written as such.
    EXPECT_TRUE(QFile(config_file_path()).exists());
    EXPECT_EQ(setting("MyName"), QString());
    EXPECT_EQ(shop_name, QString());
    EXPECT_EQ(setting("TEL"), QStringLiteral("88"));
    EXPECT_EQ(shop_phone, QStringLiteral("88"));
    EXPECT_EQ(setting("style"), QStringLiteral("2"));
    // The green look is on at once.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xEC, 0xEE, 0xDC));
}

class YearOutsideTheChoices : public ToolConfigTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(YearOutsideTheChoices, KeepsTheYearSavesTheRestAndStaysOpen)
{
    const QString year = QString::fromUtf8(GetParam());
    prepare({.working_year = year});
    bool any_year_checked = true;
    const bool still_open = run_window([&](ToolConfigWindow& window) {
        any_year_checked = false;
        for (QRadioButton* button : window.ui->分组框1->findChildren<QRadioButton*>())
            any_year_checked = any_year_checked || button->isChecked();
        window.ui->店铺配置编辑框->insert(QStringLiteral("新店"));  // typed through an input method
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_FALSE(any_year_checked);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(setting("year"), year);
    EXPECT_EQ(setting("MyName"), QStringLiteral("新店"));
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, saved_message);
}

INSTANTIATE_TEST_SUITE_P(Tools, YearOutsideTheChoices, ::testing::Values("2010", "2023", ""),
                         [](const auto& info) {
                             return *info.param ? std::string(info.param) : std::string("none");
                         });

TEST_F(ToolConfigTest, SkinIsWrittenButAppliedOnlyAtTheNextStart)
{
    prepare();
    const QPalette before = QApplication::palette();
    const QString sheet_before = qApp->styleSheet();
    run_window([](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->QQ风格单选框, Qt::LeftButton);
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_EQ(setting("style"), QStringLiteral("4"));
    EXPECT_EQ(QApplication::palette(), before);
    EXPECT_EQ(qApp->styleSheet(), sheet_before);
}

TEST_F(ToolConfigTest, AFailedSettingsWriteIsReported)
{
    prepare();
    // A folder in the place of "config.ini" makes every write fail.
    QFile::remove(config_file_path());
    ASSERT_TRUE(QDir().mkpath(config_file_path()));
    const bool still_open = run_window([](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2013单选框, Qt::LeftButton);
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_TRUE(still_open);
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("配置保存失败：无法写入 config.ini。"));
    EXPECT_EQ(script.shown_messages[0].flags, 0x10);
}

TEST_F(ToolConfigTest, CancelClosesWithoutWriting)
{
    prepare();
    const bool still_open = run_window([](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2015单选框, Qt::LeftButton);
        QTest::mouseClick(window.ui->工具配置取消按钮, Qt::LeftButton);
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(setting("year"), QStringLiteral("2012"));
    EXPECT_TRUE(script.shown_messages.empty());
}

}  // namespace
}  // namespace fixtally
