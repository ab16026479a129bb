#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "maintenance/update_window.h"
#include "platform/shared_library.h"
#include "support/program_folder.h"
#include "ui_update_window.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>
#include <mutex>

namespace fixtally {
namespace {

// What the program logged while the test ran, from any thread.
std::mutex log_mutex;
QStringList logged;

void keep_log_line(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(log_mutex);
    logged << text;
}

// A machine without libcurl: the library is refused before anything asks for it (each test runs
// in a process of its own, so nothing has loaded it yet).
class UpdateWithoutCurlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::refuse_shared_library("libcurl.so.4");
        previous_handler = qInstallMessageHandler(keep_log_line);
        program_folder = folder.path();
        folder.write_setting(QStringLiteral("ver"), QStringLiteral("2.1"));
        // A host that is never reached: no transfer can start.
        folder.write_setting(QStringLiteral("UpdateHost"), QStringLiteral("127.0.0.1:9"));
        create_update_progress_bar();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_handler);
        free_update_progress_bar();
    }

    test::ProgramFolder folder;
    QtMessageHandler previous_handler = nullptr;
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
    std::lock_guard lock(log_mutex);
    const QStringList causes = logged.filter(QStringLiteral("libcurl.so.4: refused"));
    EXPECT_FALSE(causes.isEmpty()) << logged.join(u'\n').toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("A download cannot start")).isEmpty())
        << logged.join(u'\n').toStdString();
}

}  // namespace
}  // namespace fixtally
