#include "platform/workbook_writer.h"
#include "platform/workbook.h"
#include "support/excel_fixture.h"
#include "support/ledger_files_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

namespace platform {
namespace {

using fixtally::test::FailingRename;
using fixtally::test::FileSizeLimit;
using fixtally::test::read_xlsx_with_openpyxl;

class WorkbookWriterTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Every file of the folder, hidden ones (a scratch file) included.
    QStringList files() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static int open_descriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).count()); }

    QTemporaryDir dir;
};

TEST_F(WorkbookWriterTest, EveryCellIsTextWhateverItLooksLikeAndColumnsGetTheirWidths)
{
    const QStringList texts = {QStringLiteral("=1+1"),
                               QStringLiteral("0012"),
                               QStringLiteral("1.50"),
                               QStringLiteral("2012年4月5日"),
                               QString(),
                               QStringLiteral("  两个空格"),
                               QStringLiteral("1E5"),
                               QStringLiteral("TRUE"),
                               QStringLiteral("<b>&amp;</b>"),
                               QStringLiteral("a\tb")};
    // An earlier file at the path is replaced, with the mode of any new file of the user.
    QFile earlier(path("out.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    ASSERT_TRUE(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const mode_t previous_mask = ::umask(027);

    WorkbookWriter writer;
    ASSERT_TRUE(writer.open(path("out.xlsx")));
    writer.set_column_width(1, 20);
    writer.set_column_width(3, 7.5);
    ASSERT_TRUE(writer.write_row({QStringLiteral("标题"), QStringLiteral("数量")}));
    ASSERT_TRUE(writer.write_row(texts));
    ASSERT_TRUE(writer.write_row({}));  // an empty row keeps its place
    ASSERT_TRUE(writer.write_row({QStringLiteral("末行")}));
    const bool finished = writer.finish() == platform::WriteOutcome::done;
    ::umask(previous_mask);
    ASSERT_TRUE(finished);
    EXPECT_EQ(files(), QStringList{QStringLiteral("out.xlsx")});
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(path("out.xlsx")).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0640u);

    const auto sheet = read_xlsx_with_openpyxl(path("out.xlsx"));
    ASSERT_TRUE(sheet.ok);
    ASSERT_EQ(sheet.rows.size(), 4u);
    EXPECT_EQ(sheet.rows[0][0].text, QStringLiteral("标题"));
    for (int i = 0; i < texts.size(); ++i) {
        const auto& cell = sheet.rows[1][std::size_t(i)];
        EXPECT_EQ(cell.text, texts[i]) << i;
        EXPECT_EQ(cell.format, QStringLiteral("@")) << i;
        if (!texts[i].isEmpty()) {
            EXPECT_EQ(cell.type, QStringLiteral("s")) << i;
        }
    }
    EXPECT_EQ(sheet.rows[2][0].text, QString());
    EXPECT_EQ(sheet.rows[3][0].text, QStringLiteral("末行"));
    ASSERT_GE(sheet.widths.size(), 3u);
    EXPECT_NEAR(sheet.widths[0], 20, 1);
    EXPECT_NEAR(sheet.widths[2], 7.5, 1);

    // The program's own reader takes the file back as it was written (an exported sheet
    // imports again).
    Workbook again;
    ASSERT_TRUE(again.open(path("out.xlsx")));
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(again.text(2, i + 1), texts[i]) << i;
    EXPECT_EQ(again.text(4, 1), QStringLiteral("末行"));
}

// A writer that fails anywhere on the way leaves an earlier file at the path as it was and no
// scratch file behind, and says so.
struct FailureCase {
    const char* name;
    // Writes through `writer` as far as the failure lets it; returns what finish() said (or
    // false when the writer is dropped unfinished).
    std::function<bool(WorkbookWriter& writer)> write;
};

// Many rows alike: their sheet is large while its packed file stays small.
bool write_many_rows(WorkbookWriter& writer)
{
    const QStringList row(13, QStringLiteral("维修记录的一格"));
    for (int i = 0; i < 20000; ++i)
        if (!writer.write_row(row))
            return false;
    return true;
}

// An export killed half-way leaves its working file; the next workbook written in that folder
// takes it away, and the shop's own files beside it stay.
TEST_F(WorkbookWriterTest, TheNextWorkbookRemovesWhatAKilledOneLeft)
{
    QFile own(path(".out.xlsx.AbC123"));  // a name of the shop's, not our working form
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    ASSERT_TRUE(fixtally::test::run_killed_half_way(64 * 1024, [&] {
        WorkbookWriter writer;
        if (writer.open(path("out.xlsx")) && write_many_rows(writer))
            writer.finish();
    }));
    ASSERT_EQ(files().size(), 2) << files().join(u' ').toStdString();

    WorkbookWriter writer;
    ASSERT_TRUE(writer.open(path("out.xlsx")));
    ASSERT_TRUE(writer.write_row({QStringLiteral("x")}));
    ASSERT_EQ(writer.finish(), WriteOutcome::done);
    EXPECT_EQ(files(), (QStringList{QStringLiteral(".out.xlsx.AbC123"), QStringLiteral("out.xlsx")}));
}

class WorkbookWriterFailureTest : public WorkbookWriterTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WorkbookWriterFailureTest, LeavesTheEarlierFileAsItWas)
{
    QFile earlier(path("kept.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const int descriptors = open_descriptors();
    {
        auto writer = std::make_unique<WorkbookWriter>();
        ASSERT_TRUE(writer->open(path("kept.xlsx")));
        writer->set_column_width(1, 10);
        EXPECT_FALSE(GetParam().write(*writer));
    }
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    earlier.close();
    EXPECT_EQ(files(), QStringList{QStringLiteral("kept.xlsx")});
    // The library's temporary files are closed as well.
    EXPECT_EQ(open_descriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WorkbookWriterFailureTest,
    ::testing::Values(
        FailureCase{"RenameFails",
                    [](WorkbookWriter& writer) {
                        FailingRename failing;
                        return writer.write_row({QStringLiteral("x")}) && took_effect(writer.finish());
                    }},
        // The disk fills while the rows are written: the sheet would be cut short.
        FailureCase{"DiskFullWhileWritingRows",
                    [](WorkbookWriter& writer) {
                        FileSizeLimit full(256 * 1024);
                        return write_many_rows(writer) && took_effect(writer.finish());
                    }},
        FailureCase{"DiskFullWhilePacking",
                    [](WorkbookWriter& writer) {
                        if (!writer.write_row({QStringLiteral("x")}))
                            return true;
                        FileSizeLimit full(1024);
                        return took_effect(writer.finish());
                    }},
        // A text longer than a cell may hold cannot be written; the rows after it are refused.
        FailureCase{"TextTooLongForACell",
                    [](WorkbookWriter& writer) {
                        const bool refused = !writer.write_row({QString(40000, u'x')});
                        const bool later_refused = !writer.write_row({QStringLiteral("y")});
                        return !(refused && later_refused) || took_effect(writer.finish());
                    }},
        FailureCase{"DroppedUnfinished",
                    [](WorkbookWriter& writer) {
                        write_many_rows(writer);
                        return false;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookWriterTest, AMissingFolderIsRefusedAtTheStart)
{
    WorkbookWriter writer;
    EXPECT_FALSE(writer.open(path("no-such-folder/out.xlsx")));
    EXPECT_FALSE(writer.write_row({QStringLiteral("x")}));
    EXPECT_EQ(writer.finish(), platform::WriteOutcome::failed);
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
}  // namespace platform
