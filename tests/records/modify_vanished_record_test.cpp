#include "core/main_window.h"
#include "core/module_switch.h"
#include "support/stock_fixture.h"
#include "ui_main_window.h"

#include <QComboBox>
#include <QTest>

namespace fixtally {
namespace {

using test::click;
using test::control_as;
using test::text;
using test::type;

// The main list can show a record that is gone from the ledger (a data reset or another
// window removed it without reloading the list). A modify of such a row must change nothing
// and say that it failed.
struct VanishedCase {
    const char* name;
    int module;
    const char* table;
    const char* modify_button;
    const char* failure_message;
    // Changes a box the way a user would before clicking 修改.
    const char* box;
    const char* typed;
};

void PrintTo(const VanishedCase& each, std::ostream* out)
{
    *out << each.name;
}

const VanishedCase vanished_cases[] = {
    {"Expense", module_expense, "日常开支表", "开支修改按钮", "更改日常开支记录数据失败",
     "开支总金额编辑框", "99"},
    {"Repair", module_repair, "维修记录表", "维修修改按钮", "更改维修记录数据失败",
     "维修报价编辑框", "99"},
    {"Stockin", module_stockin, "配件入库表", "配件入库修改按钮", "更改配件入库记录数据失败",
     "配件入库数量编辑框", "2"},
    {"Withdrawal", module_withdrawal, "配件领取表", "配件领取修改按钮", "更改配件领取记录数据失败",
     "配件领取数量编辑框", "1"},
    {"Contact", module_contact, "通讯记录表", "通讯记录修改按钮", "更改通讯记录数据失败",
     "通讯联系电话编辑框", "123"},
    {"Employee", module_employee, "员工信息表", "员工信息修改按钮", "更改员工信息数据失败",
     "员工信息年龄编辑框", "30"},
};

class ModifyVanishedRecordTest : public test::StockFixture,
                                 public ::testing::WithParamInterface<VanishedCase> {
protected:
    // One record of every kind in March 2012; the stock-in of 5 and the withdrawal of 2 are
    // already counted in 螺丝's 6.
    void prepare_one_record_each()
    {
        prepare();
        add_part("螺丝", 6);
        add_employee("张三");
        add_stockin("螺丝", 5);
        add_withdrawal("张三", "螺丝", 2);
        ASSERT_TRUE(insert_row("开支项目表", {{"开支项目", "房租"}}));
        ASSERT_TRUE(insert_row("日常开支表", {{"开支日期", "2012-03-05"},
                                              {"开支项目", "房租"},
                                              {"开支金额", 1500.0},
                                              {"操作员", "老王"}}));
        ASSERT_TRUE(insert_row("维修记录表", {{"维修单号", "2012030510000"},
                                              {"维修日期", "2012-03-05"},
                                              {"维修项目", "换屏"},
                                              {"数量", 1},
                                              {"报价", 80.0},
                                              {"维修成本", 30.0},
                                              {"实收金额", 50.0},
                                              {"登记", 1}}));
        ASSERT_TRUE(insert_row("通讯记录表", {{"录入时间", "2012-03-05"},
                                              {"姓名", "王五"},
                                              {"通讯类别", "客户"},
                                              {"性别", 1},
                                              {"联系电话", "13800000001"}}));
        // The employee's row: all that a modify requires is filled.
        ASSERT_TRUE(
            execute("UPDATE 员工信息表 SET 员工分类='技术员',年龄=25,"
                    "身份证号码='440101199001011234',住址='广州',学历='大专'"));
    }
};

TEST_P(ModifyVanishedRecordTest, ReportsFailureAndMovesNoStock)
{
    const VanishedCase& each = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare_one_record_each());
    ASSERT_TRUE(open_window());
    switch_module(each.module);
    ASSERT_EQ(list_row_count(), 1);
    ASSERT_TRUE(execute(QStringLiteral("DELETE FROM ") + each.table));

    bool still_open = false;
    modify_row(0, [&](QDialog* w) {
        type(w, each.box, each.typed);
        click(w, each.modify_button);
        still_open = w->isVisible();
    });
    EXPECT_EQ(shown_texts(), QStringList({each.failure_message}));
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(ledger_rows(each.table, {"rowid"}).isEmpty());
    // The stock change of a movement is taken back with the refused change.
    EXPECT_EQ(parts(), QStringList({"螺丝|6|0"}));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ModifyVanishedRecordTest, ::testing::ValuesIn(vanished_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class StockEditVanishedPartTest : public test::StockFixture {};

TEST_F(StockEditVanishedPartTest, ReportsFailureAndStaysOpen)
{
    prepare();
    add_part("螺丝", 3, 2.5);
    add_part("垫片", 10);
    ASSERT_TRUE(open_window());
    switch_module(module_stock);
    ASSERT_TRUE(execute("DELETE FROM 配件名称表 WHERE 配件名称='螺丝'"));

    bool still_open = false;
    modify_row(0, [&](QDialog* w) {
        ASSERT_EQ(text(w, "库存配件名称编辑框"), "螺丝");
        type(w, "配件库存数量编辑框", "12");
        click(w, "配件库存修改按钮");
        still_open = w->isVisible();
    });
    EXPECT_EQ(shown_texts(), QStringList({"更改配件库存记录数据失败"}));
    EXPECT_TRUE(still_open);
    EXPECT_EQ(parts(), QStringList({"垫片|10|0"}));
}

}  // namespace
}  // namespace fixtally
