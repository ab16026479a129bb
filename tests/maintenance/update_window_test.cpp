/*
 * Drives the update dialog end to end against a loopback HTTP server that serves a 50000-byte
 * package and its detached signature, made by a libsodium key pair created for each fixture whose
 * public half the window checks against. Each test sets fixture flags or a Serve hook before
 * clicking, and the server's handler reads them on its own thread, so they are atomics or are set
 * before the download starts. Platform hooks for free disk space and rename are swapped in and
 * restored around a run, and the scripted program folder records shown messages and opened files
 * for the assertions. Plain tests cover the helpers for progress text, target name, failure texts,
 * size cap and signature check.
 */
#include "maintenance/update_window.h"
#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "platform/message_box.h"
#include "platform/private_file.h"
#include "platform/signature.h"
#include "support/file_bytes.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"
#include "support/sync_log.h"
#include "ui_update_window.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

using namespace fixtally;
using fixtally::test::file_bytes;
using fixtally::test::LoopbackServer;
using fixtally::test::ProgramFolder;

namespace {

// The served package: 50000 bytes, which the label shows as 48.83KB (50000 / 1024 = 48.828) and
// against whose size the Range offsets in the resume tests are measured.
const std::string package(50000, 'u');

// A fresh signing key pair per instance, so no test depends on a fixed key.
struct SigningKey {
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    SigningKey()
    {
        // sodium_init returns 0 on first success and 1 when already initialised, so any value
        // below 0 is the only failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(public_key, secret_key);
    }
    // Detached signature over exactly these bytes, returned as crypto_sign_BYTES raw bytes, the
    // form the server sends as the .sig answer.
    std::string sign(const std::string& bytes) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secret_key);
        return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
    }
    // Raw public key bytes, the form both the window and verify_file_signature take.
    QByteArray public_bytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(public_key), sizeof public_key);
    }
};

using Serve = std::function<void(httplib::Response&)>;

// Free-space hook that reports 1 GiB for any path, so in the cases that use it only the cap or a
// declared length larger than 1 GiB can refuse the package.
qint64 one_gigabyte_free(const QString&)
{
    return qint64(1) << 30;
}

// A disk with room for the reserve and 300 KB, filled by the partial file being written.
QString watched_partial;
// Free space shrinks as the partial grows: with 100 KB written it reports the reserve plus 200 KB,
// and at 300 KB it reports exactly the reserve. watched_partial must be set before this hook is
// installed, since each call reads it.
qint64 reserve_and_300_kilobytes(const QString&)
{
    return qint64(256) * 1024 * 1024 + 300 * 1024 - QFileInfo(watched_partial).size();
}

// Rename hook that fails every time with EIO, so moving the finished part onto the target fails
// without either file being touched by the rename.
int failing_rename(const char*, const char*, unsigned int)
{
    errno = EIO;
    return -1;
}

// Turns a StreamedBody description into a Serve hook; the description is captured by value, so the
// hook stays usable after the argument is gone.
Serve body_of(const fixtally::test::StreamedBody& body)
{
    return [body](httplib::Response& response) { fixtally::test::send_body(response, body); };
}

// Gives each test its own program folder with ver 2.1, a running server whose loopback port is
// written as UpdateHost, and a window that already holds the key's public half.
class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // program_folder must point at the test folder before any setting is written or the window
        // reads one.
        program_folder = folder.path();
        folder.write_setting(QStringLiteral("ver"), QStringLiteral("2.1"));
        // Signed here, but the signature route reads this member at request time, so a test may
        // replace it before run_update.
        signature = key.sign(package);
        // Order inside the handler: the Range header is recorded first so every test can see what
        // was asked, a Serve hook overrides all else, then a range starting at or past 50000 gets
        // 416, and only after that the missing and slow flags apply.
        http.server.Get("/updater/gavrent/kelvorath.rar",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            if (request.has_header("Range"))
                                ranges_asked = request.get_header_value("Range");
                            if (serve)
                                return serve(response);
                            // Nothing lies past the end of the package.
                            if (!request.ranges.empty() &&
                                request.ranges[0].first >= std::int64_t(package.size())) {
                                const_cast<httplib::Request&>(request).ranges.clear();
                                // A resume asked from byte 50000 of a 50000-byte package ends
                                // here; CompletePartAnsweredResumeStartsOver expects the window to
                                // start over after this answer.
                                response.status = 416;
                                return;
                            }
                            if (missing) {
                                response.status = 404;
                                // An error status with an HTML body, so a client that saved
                                // whatever body came back would leave a page under the package's
                                // name.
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
                            // With hold_signature set, the answer blocks on signature_gate until a
                            // test or TearDown releases it.
                            if (hold_signature)
                                signature_gate.hold();
                            response.set_content(signature, "application/octet-stream");
                        });
        http.start();
        // Written only after start, since the port is known only once the server runs.
        folder.write_setting(QStringLiteral("UpdateHost"),
                             QStringLiteral("127.0.0.1:") + QString::number(http.port()));
        window.public_key = key.public_bytes();
        // Makes the program-wide bar the window paints through; TearDown frees it.
        create_update_progress_bar();
    }
    void TearDown() override
    {
        // The gate is released first so a held signature answer can finish before the server
        // stops; cancelling also ends any download a test left running.
        signature_gate.release();
        window.cancel_button_clicked();
        http.stop();
        free_update_progress_bar();
    }

    // Streams the package in small pieces with pauses, so a test can stop it half-way.
    void serve_slowly(httplib::Response& response)
    {
        // Each call sends 1000 bytes from its offset after a 20 ms pause, so the 50000 bytes take
        // about 50 calls, about a second, leaving time to cancel mid-way.
        response.set_chunked_content_provider(
            "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // Reaching the end closes the chunked reply; the result of write is returned, so a
                // failed write ends the provider.
                if (offset >= package.size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write(package.data() + offset, 1000);
            });
    }

    // Writes a part where the window looks for one: the target name plus .tmp.
    void write_partial(const std::string& bytes)
    {
        QFile file(target() + QStringLiteral(".tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    // Clicks 在线升级开始按钮 and blocks until the download that click began has finished, so the
    // assertions see the final state.
    void run_update()
    {
        QTest::mouseClick(window.ui->在线升级开始按钮, Qt::LeftButton);
        window.wait_for_download();
    }

    // Built from the ver setting written in SetUp; the UpdateTarget test covers how ver is
    // filtered.
    QString target() const { return folder.path() + QStringLiteral("Fixtally 2.1.run"); }
    // Texts of the shown messages in order, so a test can compare the whole sequence at once.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& shown : folder.script.shown_messages) texts << shown.text;
        return texts;
    }

    // Declared first, so it is destroyed last, after the window and server that use it.
    ProgramFolder folder;
    // Read by the server's thread until it stops: it outlives the server.
    fixtally::test::EndlessBody endless;
    LoopbackServer http;
    SigningKey key;
    std::string signature;
    // Range header of the latest package request, left as it was when a request has none; written
    // on the server's thread.
    std::string ranges_asked;
    // Read by the handler on the server's thread, hence atomic, like slow and hold_signature.
    std::atomic_bool missing = false;
    std::atomic_bool slow = false;
    // Set before a download starts, read by the server's thread.
    Serve serve;
    std::atomic_bool hold_signature = false;
    // Holds the signature answer; reached and timed_out let a test see that it was hit and that it
    // was not waited out.
    fixtally::test::HeldAnswer signature_gate;
    // Declared last, so it is destroyed first, before the server and the folder it downloads into.
    UpdateWindow window;
};

TEST_F(UpdateWindowTest, VerifiedPackageIsStartedAndWindowCloses)
{
    run_update();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".tmp")));
    // The started file must carry the owner's execute bit.
    EXPECT_TRUE(QFile(target()).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(folder.script.opened_urls, QStringList({target()}));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // 10000 is the bar's value once the whole package has arrived.
    EXPECT_EQ(window.ui->在线升级进度条->value(), 10000);
    // The program's crystal bar paints the window's bar, in scheme 4.
    EXPECT_EQ(update_progress_bar->crystal_bar_get_handle(), window.ui->在线升级进度条);
    EXPECT_EQ(update_progress_bar->crystal_bar_get_color_style(), 4);
    EXPECT_EQ(update_progress_bar->crystal_bar_get_pos(), 10000);
    // Both sizes are 50000 bytes shown in KB to two decimals.
    EXPECT_EQ(window.ui->在线升级标签->text(),
              QStringLiteral("  文件大小:48.83KB  已下载:48.83KB  "));
}

// The package stands under its name with its run bit, but the disk did not confirm the rename:
// the shop is told so, as by every file step, and the update goes on and starts it.
TEST_F(UpdateWindowTest, AnUnconfirmedRenameIsToldAndStillStartsThePackage)
{
    {
        // An older package already under the target name, so the rename must replace an existing
        // file.
        QFile earlier(target());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier package");
    }
    {
        // Within this scope the folder sync reports a disk error, while the rename itself goes
        // through.
        fixtally::test::DiskErrorOnFolderSync disk;
        run_update();
    }
    // The only message is the download notice with the power-cut warning added, and the start
    // still follows it.
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("升级文件已下载。") + fixtally::test::power_cut_warning()});
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    EXPECT_TRUE(QFile(target()).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(folder.script.opened_urls, QStringList({target()}));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(UpdateWindowTest, BadSignatureRemovesPackageAndStartsNothing)
{
    // Signs other bytes, so the served signature cannot match the package.
    signature = key.sign("another package");
    run_update();
    EXPECT_EQ(messages(), QStringList({QStringLiteral("升级文件校验失败，已删除，请重新升级！")}));
    // Neither the target nor the part survives a failed check.
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".tmp")));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    EXPECT_NE(window.result(), QDialog::Accepted);
}

TEST_F(UpdateWindowTest, ErrorPageIsNeverSavedAsPackage)
{
    // The package route now answers 404 with an HTML page.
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
    // Yes must resume from byte 20000, the size of the part; No must send no Range header at all,
    // which leaves ranges_asked empty.
    for (const Case& c : {Case{platform::IDYES, "bytes=20000-"}, Case{platform::IDNO, ""}}) {
        SCOPED_TRACE(c.range);
        QFile::remove(target());
        ranges_asked.clear();
        // Each round starts from cleared messages and range, with a single scripted answer to the
        // resume question.
        folder.script.shown_messages.clear();
        folder.script.message_answers = {c.answer};
        // The part already there holds other bytes: only a real resume keeps them.
        write_partial(std::string(20000, 'u'));
        run_update();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0], QStringLiteral("升级文件已存在，是否断点续传？"));
        EXPECT_EQ(folder.script.shown_messages[0].title, QStringLiteral("升级程序小提示："));
        EXPECT_EQ(ranges_asked, c.range);
        // Either answer ends with the full package under the target name.
        EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    }
}

TEST_F(UpdateWindowTest, CancelStopsTransferAndKeepsPartForResume)
{
    // The package now comes 1000 bytes at a time, 20 ms apart.
    slow = true;
    QTest::mouseClick(window.ui->在线升级开始按钮, Qt::LeftButton);
    // Wait for some bytes, then cancel.
    while (QFile(target() + QStringLiteral(".tmp")).size() < 3000) QTest::qWait(5);
    // Clicking 按钮2 mid-transfer must have ended the download by the time the click returns.
    QTest::mouseClick(window.ui->按钮2, Qt::LeftButton);
    EXPECT_FALSE(window.downloading());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    // Strictly between 0 and 50000: a part survived, and the transfer did not finish.
    const qint64 kept = QFile(target() + QStringLiteral(".tmp")).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, qint64(package.size()));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
}

TEST_F(UpdateWindowTest, PackageBeyondTheCapOrTheDiskIsRefusedAndRemoved)
{
    const QString too_large =
        QStringLiteral("升级文件超过允许的大小（config.ini 的 UpdateMaxSize），已删除。");
    struct Case {
        const char* what;
        const char* max_megabytes;
        Serve serve;
        QString message;
    };
    // A 1 MB cap refuses a declared 2 MB at once and an undeclared 64 MB stream once it passes 1
    // MB; the 1 EiB setting is bounded to 4096 MB, under 5 GiB; a 4096 MB cap lets a declared 4000
    // MB through, but 1 GiB of free space cannot hold it.
    const Case cases[] = {
        {"declared over the cap", "1", body_of({.total = 2 * 1024 * 1024, .declared = true}),
         too_large},
        {"a stream without end", "1", body_of({.total = size_t(64) * 1024 * 1024}), too_large},
        // The tester's 1 EiB setting takes the bound of 4096 MB.
        {"declared over the bound", "1099511627776",
         body_of({.total = size_t(5) << 30, .declared = true}), too_large},
        {"more than the disk holds", "4096",
         body_of({.total = size_t(4000) << 20, .declared = true}),
         QStringLiteral("磁盘空间不足，不能下载升级文件！")},
    };
    // Installed for the whole loop and restored after it; a failing EXPECT does not return early,
    // so the restore still runs.
    const platform::FreeBytesCall previous = platform::set_free_bytes_call(one_gigabyte_free);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.script.shown_messages.clear();
        // Rewritten each round, since the window reads the cap on each run.
        folder.write_setting(QStringLiteral("UpdateMaxSize"), QString::fromUtf8(c.max_megabytes));
        serve = c.serve;
        run_update();
        EXPECT_EQ(messages(), QStringList({c.message}));
        // Each refusal removes both the part and any target.
        EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".tmp")));
        EXPECT_FALSE(QFile::exists(target()));
        EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    }
    platform::set_free_bytes_call(previous);
}

// A host that streams without a length, with the setting at 1 EiB: the download stops before
// the disk falls under its reserve, says why, and removes what it wrote.
TEST_F(UpdateWindowTest, AnEndlessStreamStopsAboveTheDiskReserve)
{
    folder.write_setting(QStringLiteral("UpdateMaxSize"), QStringLiteral("1099511627776"));
    // A body with no length that keeps coming, so only the disk check can stop it.
    serve = [this](httplib::Response& response) {
        fixtally::test::send_endless_body(response, endless);
    };
    // Set before the hook is installed, because the hook reads it on every call.
    watched_partial = target() + QStringLiteral(".tmp");
    const platform::FreeBytesCall previous =
        platform::set_free_bytes_call(reserve_and_300_kilobytes);
    run_update();
    // Restored right after the run, before any assertion can fail.
    platform::set_free_bytes_call(previous);
    endless.stop = true;

    EXPECT_EQ(messages(), QStringList({QStringLiteral("磁盘空间不足，不能下载升级文件！")}));
    EXPECT_FALSE(QFile::exists(watched_partial));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    // The label's last count: what was written before the stop, within the room there was.
    const QString label = window.ui->在线升级标签->text();
    // The count is the text between 已下载: and KB; the 4 skips the four characters of that prefix.
    const qsizetype at = label.indexOf(QStringLiteral("已下载:"));
    const double written_kb =
        label.mid(at + 4, label.indexOf(QStringLiteral("KB"), at) - at - 4).toDouble();
    EXPECT_GT(written_kb, 0);
    // At most 300 KB, the room above the reserve that reserve_and_300_kilobytes reports.
    EXPECT_LE(written_kb, 300);
    // The host saw the client go: it sent what the connection buffers, no more.
    EXPECT_LT(endless.sent.load(), std::size_t(32) * 1024 * 1024);
}

// The package becomes the target in one rename: a rename that fails leaves the earlier package
// as it was and starts nothing (never a copy, never the target removed first); one that works
// is synced, and then its folder, before the package starts.
TEST_F(UpdateWindowTest, ThePackageMovesByOneDurableRename)
{
    {
        // An older package under the target name, which a failed move must leave intact.
        QFile earlier(target());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier package");
    }
    // The first run moves with failing_rename; the second run uses the real rename.
    const platform::RenameCall previous_rename = platform::set_rename_call(failing_rename);
    run_update();
    platform::set_rename_call(previous_rename);
    EXPECT_EQ(messages(), QStringList({QStringLiteral("不能打开本地的文件!")}));
    // The earlier file is untouched, which rules out removing the target first or copying over it.
    EXPECT_EQ(file_bytes(target()), "earlier package");
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());

    // A power cut after the move must not leave the package's name on an empty or cut file:
    // the downloaded file reaches the disk before it takes the name, and the folder after.
    folder.script.shown_messages.clear();
    const fixtally::test::SyncLog log(target());
    run_update();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    // Exactly one folder is synced: the program folder, in clean form.
    EXPECT_EQ(log.synced_folders(), QStringList{QDir::cleanPath(folder.path())});
    EXPECT_TRUE(log.synced_before_and_after_naming());
    EXPECT_EQ(folder.script.opened_urls, QStringList({target()}));
}

TEST_F(UpdateWindowTest, FailureRemovesThePartExceptAnInterruption)
{
    struct Case {
        const char* what;
        Serve serve;
        QString message;
        qint64 part_left;  // -1: no partial file
    };
    const Case cases[] = {
        {"error page", [](httplib::Response& response) { response.status = 404; },
         QStringLiteral("不能打开该URL!"), -1},
        {"broken off", body_of({.total = 50000, .declared = true, .sent = 20000}),
         QStringLiteral("读文件出错!"), 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.script.shown_messages.clear();
        // An earlier part, which the answer No gives up.
        write_partial(std::string(100, 'u'));
        folder.script.message_answers = {platform::IDNO};
        serve = c.serve;
        run_update();
        // mid(1) skips the resume question asked about the 100-byte part.
        EXPECT_EQ(messages().mid(1), QStringList({c.message}));
        const QString partial = target() + QStringLiteral(".tmp");
        // Maps a missing part to -1 so one comparison covers both cases.
        EXPECT_EQ(QFile::exists(partial) ? QFileInfo(partial).size() : -1, c.part_left);
        EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    }
}

TEST_F(UpdateWindowTest, CompletePartAnsweredResumeStartsOver)
{
    // A part that already holds the whole package.
    write_partial(package);
    folder.script.message_answers = {platform::IDYES};
    run_update();
    // The range past the end gets 416: the download starts over, without a range.
    EXPECT_EQ(messages(), QStringList({QStringLiteral("升级文件已存在，是否断点续传？")}));
    // The resume asks from 50000, the size of the part, which the handler answers with 416.
    EXPECT_EQ(ranges_asked, "bytes=50000-");
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    EXPECT_EQ(folder.script.opened_urls, QStringList({target()}));
}

TEST_F(UpdateWindowTest, CancelAfterTheBodyArrivedStartsNothing)
{
    // The signature answer will block, so the window stays busy after the whole body has arrived.
    hold_signature = true;
    QTest::mouseClick(window.ui->在线升级开始按钮, Qt::LeftButton);
    // Waits up to 4000 times 5 ms, about 20 seconds, for the signature request to reach the gate.
    for (int i = 0; i < 4000 && !signature_gate.reached(); ++i) QTest::qWait(5);
    ASSERT_TRUE(signature_gate.reached());
    QTest::mouseClick(window.ui->按钮2, Qt::LeftButton);
    // The held signature request was given up, not waited for.
    EXPECT_FALSE(signature_gate.timed_out());
    EXPECT_FALSE(window.downloading());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    // Lets any queued work run before the check that nothing was started.
    QCoreApplication::processEvents();
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(QFile::exists(target()));
    // What arrived stays for a resume.
    EXPECT_EQ(file_bytes(target() + QStringLiteral(".tmp")), QByteArray::fromStdString(package));
}

TEST_F(UpdateWindowTest, NoUpdateHostSaysSo)
{
    // An empty UpdateHost must stop the update with its own message.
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
    // KB is bytes / 1024 to at most two decimals (1536 gives 1.5, 5000 gives 4.88); the bar is
    // position / total scaled to 10000 and truncated, so 1536 / 1048576 gives 14.6 and then 14; a
    // total of 0 gives 0, and a position past the total is not clamped (3000 / 1000 gives 30000).
    const Case cases[] = {
        {1024 * 1024, 1536, "  文件大小:1024KB  已下载:1.5KB  ", 14},
        {0, 5000, "  文件大小:0KB  已下载:4.88KB  ", 0},            // no Content-Length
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
    // Only digits and dots of ver are kept, so 1.2/../../x leaves 1.2.... and the name cannot
    // leave the folder; an empty ver leaves just Fixtally .run.
    EXPECT_EQ(update_target_file(), folder.path() + QStringLiteral("Fixtally 1.2.....run"));
    folder.write_setting(QStringLiteral("ver"), QString());
    EXPECT_EQ(update_target_file(), folder.path() + QStringLiteral("Fixtally .run"));
}

TEST(UpdateFailures, EachResultHasItsMessage)
{
    using platform::DownloadResult;
    // complete and stopped give the empty text, that is no message; no_connection, http_error and
    // restart_needed share one text.
    const std::pair<DownloadResult, const char*> cases[] = {
        {DownloadResult::complete, ""},
        {DownloadResult::stopped, ""},
        {DownloadResult::no_session, "Internet连接错误!"},
        {DownloadResult::no_connection, "不能打开该URL!"},
        {DownloadResult::http_error, "不能打开该URL!"},
        {DownloadResult::restart_needed, "不能打开该URL!"},
        {DownloadResult::write_error, "不能打开本地的文件!"},
        {DownloadResult::read_error, "读文件出错!"},
        {DownloadResult::too_large,
         "升级文件超过允许的大小（config.ini 的 UpdateMaxSize），已删除。"},
        {DownloadResult::no_space, "磁盘空间不足，不能下载升级文件！"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(download_failure_text(result), QString::fromUtf8(text)) << text;
}

TEST(UpdateMaxSize, SettingInMegabytesWithASafeDefault)
{
    ProgramFolder folder;
    program_folder = folder.path();
    const qint64 mb = 1024 * 1024;
    // The setting is whole megabytes: only plain digits count, with surrounding spaces allowed;
    // missing, zero, a sign, an exponent or letters fall back to 512 MB, and any value over 4096,
    // even one past 64-bit range, takes 4096 MB.
    const std::pair<const char*, qint64> cases[] = {
        {nullptr, 512 * mb},
        {"100", 100 * mb},
        {" 2048 ", 2048 * mb},
        {"4096", 4096 * mb},
        {"0", 512 * mb},
        {"000", 512 * mb},
        {"-5", 512 * mb},
        {"abc", 512 * mb},
        {"1e3", 512 * mb},
        {"+100", 512 * mb},
        // Larger numbers take the bound.
        {"4097", 4096 * mb},
        {"1099511627776", 4096 * mb},
        {"99999999999999999", 4096 * mb},
        {"99999999999999999999999", 4096 * mb},
    };
    for (const auto& [setting, bytes] : cases) {
        // A null setting leaves the key unwritten, so the first case reads a missing setting.
        if (setting)
            folder.write_setting(QStringLiteral("UpdateMaxSize"), QString::fromUtf8(setting));
        EXPECT_EQ(update_max_package_bytes(), bytes) << (setting ? setting : "missing");
    }
}

// The detached signature must cover the whole file: one flipped bit, one extra byte, a missing
// file or a signature cut to 10 bytes each fail.
TEST(UpdateSignature, WholeFileMustMatch)
{
    QTemporaryDir dir;
    SigningKey key;
    const auto write = [&dir](const char* name, const std::string& bytes) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return file.fileName();
    };
    const QByteArray signature = QByteArray::fromStdString(key.sign(package));
    const QString good = write("good", package);
    std::string changed = package;
    // Flips the lowest bit of byte 25000, leaving the size unchanged.
    changed[package.size() / 2] ^= 1;
    EXPECT_TRUE(platform::verify_file_signature(good, signature, key.public_bytes()));
    EXPECT_FALSE(
        platform::verify_file_signature(write("changed", changed), signature, key.public_bytes()));
    EXPECT_FALSE(platform::verify_file_signature(write("longer", package + "x"), signature,
                                                 key.public_bytes()));
    EXPECT_FALSE(platform::verify_file_signature(dir.filePath(QStringLiteral("missing")), signature,
                                                 key.public_bytes()));
    EXPECT_FALSE(platform::verify_file_signature(good, signature.left(10), key.public_bytes()));
    // An empty package is a message like any other.
    EXPECT_TRUE(platform::verify_file_signature(
        write("empty", ""), QByteArray::fromStdString(key.sign("")), key.public_bytes()));
}

}  // namespace
