#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "maintenance/update_window.h"
#include "platform/message_box.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"
#include "ui_update_window.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <sodium.h>
#include <atomic>
#include <chrono>
#include <thread>

using namespace fixtally;
using fixtally::test::LoopbackServer;
using fixtally::test::ProgramFolder;

namespace {

const std::string package(50000, 'u');

struct SigningKey {
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    SigningKey()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(public_key, secret_key);
    }
    std::string sign(const std::string& bytes) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secret_key);
        return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
    }
    QByteArray public_bytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(public_key), sizeof public_key);
    }
};

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_folder = folder.path();
        folder.write_setting(QStringLiteral("ver"), QStringLiteral("2.1"));
        signature = key.sign(package);
        http.server.Get("/updater/gavrent/kelvorath.rar",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            if (request.has_header("Range"))
                                ranges_asked = request.get_header_value("Range");
                            if (missing) {
                                response.status = 404;
                                response.set_content("<html>not found</html>", "text/html");
                                return;
                            }
                            if (slow) {
                                serve_slowly(response);
                                return;
                            }
                            response.set_content(package, "application/octet-stream");
                        });
        http.server.Get("/updater/gavrent/kelvorath.rar.sig",
                        [this](const httplib::Request&, httplib::Response& response) {
                            response.set_content(signature, "application/octet-stream");
                        });
        http.start();
        folder.write_setting(QStringLiteral("UpdateHost"),
                             QStringLiteral("127.0.0.1:") + QString::number(http.port()));
        window.public_key = key.public_bytes();
        create_update_progress_bar();
    }
    void TearDown() override
    {
        window.cancel_button_clicked();
        http.stop();
        free_update_progress_bar();
    }

    // Streams the package in small pieces with pauses, so a test can stop it half-way.
    void serve_slowly(httplib::Response& response)
    {
        response.set_chunked_content_provider(
            "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= package.size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write(package.data() + offset, 1000);
            });
    }

    void write_partial(const std::string& bytes)
    {
        QFile file(target() + QStringLiteral(".tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    void run_update()
    {
        QTest::mouseClick(window.ui->在线升级开始按钮, Qt::LeftButton);
        window.wait_for_download();
    }

    QString target() const { return folder.path() + QStringLiteral("Fixtally 2.1.run"); }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& shown : folder.script.shown_messages)
            texts << shown.text;
        return texts;
    }

    ProgramFolder folder;
    LoopbackServer http;
    SigningKey key;
    std::string signature;
    std::string ranges_asked;
    std::atomic_bool missing = false;
    std::atomic_bool slow = false;
    UpdateWindow window;
};

TEST_F(UpdateWindowTest, VerifiedPackageIsStartedAndWindowCloses)
{
    run_update();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".tmp")));
    EXPECT_TRUE(QFile(target()).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(folder.script.opened_urls, QStringList({target()}));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.ui->在线升级进度条->value(), 10000);
    // The program's crystal bar paints the window's bar, in scheme 4.
    EXPECT_EQ(update_progress_bar->crystal_bar_get_handle(), window.ui->在线升级进度条);
    EXPECT_EQ(update_progress_bar->crystal_bar_get_color_style(), 4);
    EXPECT_EQ(update_progress_bar->crystal_bar_get_pos(), 10000);
    EXPECT_EQ(window.ui->在线升级标签->text(),
              QStringLiteral("  文件大小:48.83KB  已下载:48.83KB  "));
}

TEST_F(UpdateWindowTest, BadSignatureRemovesPackageAndStartsNothing)
{
    signature = key.sign("another package");
    run_update();
    EXPECT_EQ(messages(), QStringList({QStringLiteral("升级文件校验失败，已删除，请重新升级！")}));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".tmp")));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    EXPECT_NE(window.result(), QDialog::Accepted);
}

TEST_F(UpdateWindowTest, ErrorPageIsNeverSavedAsPackage)
{
    missing = true;
    run_update();
    EXPECT_EQ(messages(), QStringList({QStringLiteral("不能打开该URL!")}));
    EXPECT_EQ(folder.script.shown_messages[0].title, QStringLiteral("信息："));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
}

TEST_F(UpdateWindowTest, PartialFileResumesOnYesAndRestartsOnNo)
{
    struct Case {
        int answer;
        const char* range;
    };
    for (const Case& c : {Case{platform::IDYES, "bytes=20000-"}, Case{platform::IDNO, ""}}) {
        SCOPED_TRACE(c.range);
        QFile::remove(target());
        ranges_asked.clear();
        folder.script.shown_messages.clear();
        folder.script.message_answers = {c.answer};
        // The part already there holds other bytes: only a real resume keeps them.
        write_partial(std::string(20000, 'u'));
        run_update();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0], QStringLiteral("升级文件已存在，是否断点续传？"));
        EXPECT_EQ(folder.script.shown_messages[0].title, QStringLiteral("升级程序小提示："));
        EXPECT_EQ(ranges_asked, c.range);
        EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    }
}

TEST_F(UpdateWindowTest, CancelStopsTransferAndKeepsPartForResume)
{
    slow = true;
    QTest::mouseClick(window.ui->在线升级开始按钮, Qt::LeftButton);
    // Wait for some bytes, then cancel.
    while (QFile(target() + QStringLiteral(".tmp")).size() < 3000)
        QTest::qWait(5);
    QTest::mouseClick(window.ui->按钮2, Qt::LeftButton);
    EXPECT_FALSE(window.downloading());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    const qint64 kept = QFile(target() + QStringLiteral(".tmp")).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, qint64(package.size()));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
}

TEST_F(UpdateWindowTest, NoUpdateHostSaysSo)
{
    folder.write_setting(QStringLiteral("UpdateHost"), QString());
    run_update();
    EXPECT_EQ(messages(), QStringList({QStringLiteral("没有设置升级服务器，不能在线升级。")}));
}

TEST(UpdateProgress, LabelAndBar)
{
    struct Case {
        qint64 total, position;
        const char* label;
        int bar;
    };
    const Case cases[] = {
        {1024 * 1024, 1536, "  文件大小:1024KB  已下载:1.5KB  ", 14},
        {0, 5000, "  文件大小:0KB  已下载:4.88KB  ", 0},  // no Content-Length
        {1000, 3000, "  文件大小:0.98KB  已下载:2.93KB  ", 30000},  // resumed: past the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(update_progress_text(c.total, c.position), QString::fromUtf8(c.label));
        EXPECT_EQ(update_bar_position(c.total, c.position), c.bar);
    }
}

TEST(UpdateTarget, VersionKeepsDigitsAndDotsOnly)
{
    ProgramFolder folder;
    program_folder = folder.path();
    folder.write_setting(QStringLiteral("ver"), QStringLiteral("1.2/../../x"));
    EXPECT_EQ(update_target_file(), folder.path() + QStringLiteral("Fixtally 1.2.....run"));
    folder.write_setting(QStringLiteral("ver"), QString());
    EXPECT_EQ(update_target_file(), folder.path() + QStringLiteral("Fixtally .run"));
}

}  // namespace
