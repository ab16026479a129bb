#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "maintenance/update_window.h"
#include "platform/shared_library.h"
#include "support/log_lines.h"
#include "support/program_folder.h"
#include "ui_update_window.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

namespace fixtally {
namespace {

// A machine without libcurl: the library is refused before anything asks for it (each test runs
// in a process of its own, so nothing has loaded it yet).
class UpdateWithoutCurlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::refuse_shared_library("libcurl.so.4");
        program_folder = folder.path();
        folder.write_setting(QStringLiteral("ver"), QStringLiteral("2.1"));
        // A host that is never reached: no transfer can start.
        folder.write_setting(QStringLiteral("UpdateHost"), QStringLiteral("127.0.0.1:9"));
        create_update_progress_bar();
    }
    void TearDown() override
    {
        free_update_progress_bar();
    }

    test::ProgramFolder folder;
    test::LogLines log;  // what the program logged while the test ran
};

// The update keeps its own message for a transfer that cannot start, and the log says why.
TEST_F(UpdateWithoutCurlTest, SaysInternetConnectionErrorAndLogsTheCause)
{
    UpdateWindow window;
    QTest::mouseClick(window.ui->在线升级开始按钮, Qt::LeftButton);
    window.wait_for_download();

    ASSERT_EQ(folder.script.shown_messages.size(), 1u);
    EXPECT_EQ(folder.script.shown_messages.front().text, QStringLiteral("Internet连接错误!"));
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("Fixtally 2.1.run.tmp")));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    const QStringList logged = log.lines();
    const QStringList causes = logged.filter(QStringLiteral("libcurl.so.4: refused"));
    EXPECT_FALSE(causes.isEmpty()) << logged.join(u'\n').toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("A download cannot start")).isEmpty())
        << logged.join(u'\n').toStdString();
}

}  // namespace
}  // namespace fixtally
