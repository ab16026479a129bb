#include "core/globals.h"
#include "core/window_openers.h"
#include "maintenance/carried_tools.h"
#include "platform/private_file.h"
#include "support/file_bytes.h"
#include "support/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <gtest/gtest.h>
#include <vector>

namespace fixtally {
namespace {

using test::file_bytes;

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

// What stands under the tool's name before the menu entry is used.
struct StandingTool {
    const char* name;
    const char* bytes;  // nullptr: the carried program's; "" with mode 0: nothing stands there
    mode_t mode;
    bool rewritten;
};

void PrintTo(const StandingTool& c, std::ostream* out)
{
    *out << c.name;
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const struct stat& file)
{
    return {file.st_dev, file.st_ino};
}

// Each file synced before it was given its name, with its permissions at that moment: what a
// power cut right after the naming would keep.
std::vector<std::pair<FileIdentity, mode_t>> tool_file_syncs;

int record_tool_file_sync(int fd)
{
    struct stat file {};
    ::fstat(fd, &file);
    tool_file_syncs.push_back({identity_of(file), file.st_mode & 07777});
    return ::fsync(fd);
}

class StandingToolTest : public CarriedToolsTest,
                         public ::testing::WithParamInterface<StandingTool> {};

// The tool is started only once the file under its name is the carried program with its run
// bit, and that bit reached the disk with the file before the file got its name.
TEST_P(StandingToolTest, StartsOnlyTheCarriedProgramWithItsRunBitOnDisk)
{
    const StandingTool& c = GetParam();
    const QString path = carried_tool_path(CarriedTool::notepad);
    const QByteArray carried = carried_tool_bytes(CarriedTool::notepad);
    struct stat file {};
    if (c.mode != 0) {
        QFile standing(path);
        ASSERT_TRUE(standing.open(QIODevice::WriteOnly));
        standing.write(c.bytes ? QByteArray(c.bytes) : carried);
        standing.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
    }
    const bool stood = ::lstat(QFile::encodeName(path).constData(), &file) == 0;
    const FileIdentity before = stood ? identity_of(file) : FileIdentity{};

    tool_file_syncs.clear();
    const platform::FileSyncCall previous = platform::set_file_sync_call(record_tool_file_sync);
    main_menu_notepad_clicked();
    platform::set_file_sync_call(previous);

    EXPECT_TRUE(folder.script.shown_messages.empty());
    EXPECT_EQ(folder.script.opened_urls, QStringList{path});
    EXPECT_EQ(file_bytes(path), carried);
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &file), 0);
    EXPECT_TRUE(file.st_mode & S_IXUSR);
    EXPECT_EQ(identity_of(file) != before, c.rewritten);
    int syncs_of_the_named_file = 0;
    for (const auto& [synced, mode] : tool_file_syncs) {
        if (synced != identity_of(file))
            continue;
        ++syncs_of_the_named_file;
        EXPECT_TRUE(mode & S_IXUSR) << "synced with mode " << std::oct << mode;
    }
    EXPECT_EQ(syncs_of_the_named_file > 0, c.rewritten);
}

INSTANTIATE_TEST_SUITE_P(
    Notepad, StandingToolTest,
    ::testing::Values(StandingTool{"Nothing", "", 0, true},
                      StandingTool{"AnOlderProgram", "an older program", 0755, true},
                      StandingTool{"TheProgramWithoutItsRunBit", nullptr, 0644, true},
                      StandingTool{"TheProgramWithItsRunBit", nullptr, 0755, false}),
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
