#include "core/globals.h"
#include "core/window_openers.h"
#include "maintenance/carried_tools.h"
#include "support/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <gtest/gtest.h>

namespace fixtally {
namespace {

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CarriedToolsTest : public ::testing::Test {
protected:
    void SetUp() override { program_folder = folder.path(); }
    test::ProgramFolder folder;
};

struct ToolCase {
    const char* name;
    CarriedTool tool;
    const char* file;
    void (*menu_entry)();
};

void PrintTo(const ToolCase& c, std::ostream* out)
{
    *out << c.name;
}

class CarriedToolMenus : public CarriedToolsTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(CarriedToolMenus, WrittenWhenMissingOrDifferentThenStarted)
{
    const ToolCase& c = GetParam();
    const QString path = folder.path() + QString::fromUtf8(c.file);
    EXPECT_EQ(carried_tool_path(c.tool), path);
    const QByteArray carried = carried_tool_bytes(c.tool);
    // The carried bytes are a real program: an ELF file.
    ASSERT_TRUE(carried.startsWith("\x7F" "ELF"));

    c.menu_entry();
    EXPECT_EQ(file_bytes(path), carried);
    EXPECT_TRUE(QFileInfo(path).isExecutable());
    EXPECT_EQ(folder.script.opened_urls, QStringList{path});

    // A second use starts the file that is there.
    c.menu_entry();
    EXPECT_EQ(folder.script.opened_urls, (QStringList{path, path}));

    // A different file of that name is replaced by the carried bytes.
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("an older program");
    }
    c.menu_entry();
    EXPECT_EQ(file_bytes(path), carried);
    EXPECT_EQ(folder.script.opened_urls.size(), 3);
    EXPECT_TRUE(folder.script.shown_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CarriedToolMenus,
    ::testing::Values(ToolCase{"notepad", CarriedTool::notepad, "notepad.exe",
                               &main_menu_notepad_clicked},
                      ToolCase{"calculator", CarriedTool::calculator, "科学计算器.exe",
                               &main_menu_calculator_clicked}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarriedToolsTest, TheTwoProgramsDiffer)
{
    EXPECT_NE(carried_tool_bytes(CarriedTool::notepad), carried_tool_bytes(CarriedTool::calculator));
}

TEST_F(CarriedToolsTest, AFailedWriteIsReportedAndNothingStarts)
{
    // A folder in the place of the program file cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("notepad.exe/inside")));
    main_menu_notepad_clicked();
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    ASSERT_EQ(folder.script.shown_messages.size(), 1u);
    EXPECT_EQ(folder.script.shown_messages[0].text,
              QStringLiteral("写出程序失败：") + folder.path() + QStringLiteral("notepad.exe"));
    EXPECT_EQ(folder.script.shown_messages[0].flags, 0x10);
}

}  // namespace
}  // namespace fixtally
