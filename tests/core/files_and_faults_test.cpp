// Damaged ledgers, interrupted preparations, planted links, huge pictures and file modes.
#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/month_profit.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/user_store.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "platform/jpeg_image.h"
#include "platform/registry.h"
#include "platform/sqlcipher_file.h"
#include "support/config_home.h"
#include "support/file_bytes.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <limits>
#include <sys/stat.h>

namespace fixtally {
namespace {

using test::file_bytes;

constexpr qint64 page_size = 4096;

// The permission bits of a file, as `ls -l` shows them.
unsigned mode_of(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777u
                                                                    : 0u;
}

// Overwrites one page of a file with zeros, as a failing disk or a cut copy leaves it.
void zero_page(const QString& path, qint64 page)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GE(file.size(), (page + 1) * page_size) << "the file has no such page";
    ASSERT_TRUE(file.seek(page * page_size));
    ASSERT_EQ(file.write(QByteArray(page_size, '\0')), page_size);
}

class DamagedLedgerTest : public test::MainWindowFixture {};

TEST_F(DamagedLedgerTest, FailsToConnectNamesTheDamageAndWritesNothing)
{
    prepare();
    // Enough expenses to fill data pages of their own beyond the schema.
    {
        platform::Connection connection;
        ASSERT_TRUE(connection.open(ledger_path(), ledger_password()));
        platform::Transaction transaction(connection);
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(connection.execute(
                QStringLiteral("INSERT INTO 日常开支表 (开支日期, 开支项目, 开支金额) VALUES (?, ?, ?)"),
                {QStringLiteral("2012-03-05"), QStringLiteral("房租和水电费用 %1").arg(i), 10.0}));
        ASSERT_TRUE(transaction.commit());
    }
    const qint64 pages = QFileInfo(ledger_path()).size() / page_size;
    zero_page(ledger_path(), pages - 1);
    const QByteArray damaged = file_bytes(ledger_path());

    MainWindow* window = open_window();
    ASSERT_TRUE(window);
    ASSERT_EQ(script.shown_messages.size(), 2u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("连接数据库失败！"));
    EXPECT_TRUE(script.shown_messages[1].text.contains(QStringLiteral("已损坏")));
    EXPECT_TRUE(script.shown_messages[1].text.contains(QStringLiteral("fixtally.sjk")));
    EXPECT_FALSE(window->店铺记录集.attached());
    // No month row written, no list filled from half a file: the file is as it was.
    EXPECT_EQ(window->ui->日常开支列表->list_model()->row_count(), 0);
    destroy_window();
    EXPECT_EQ(file_bytes(ledger_path()), damaged);
}

TEST_F(DamagedLedgerTest, ConnectionReportsDamageApartFromAWrongPassword)
{
    prepare();
    platform::Connection connection;
    EXPECT_FALSE(connection.open(ledger_path(), QStringLiteral("not the password")));
    EXPECT_FALSE(connection.found_damage());
    ASSERT_TRUE(connection.open(ledger_path(), ledger_password()));
    connection.close();
    zero_page(ledger_path(), 2);
    EXPECT_FALSE(connection.open(ledger_path(), ledger_password()));
    EXPECT_TRUE(connection.found_damage());
    EXPECT_FALSE(connection.last_error().isEmpty());
}

// A month figure is never made of a failed read: the stored row keeps its figures.
TEST_F(DamagedLedgerTest, FailedReadIsNotStoredAsAMonthFigure)
{
    prepare();
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-03-05")},
                            {QStringLiteral("开支金额"), 12.5}}));
    MainWindow* window = open_window();
    ASSERT_TRUE(window);
    ASSERT_EQ(column_texts(QStringLiteral("盈利情况表"), QStringLiteral("开支金额")),
              QStringList{QStringLiteral("12.5")});
    // A table the reads need is gone: every sum of it fails.
    ASSERT_TRUE(window->店铺数据库连接.execute(QStringLiteral("DROP TABLE 维修记录表")));
    update_current_month_profit_row();
    EXPECT_EQ(column_texts(QStringLiteral("盈利情况表"), QStringLiteral("开支金额")),
              QStringList{QStringLiteral("12.5")});
}

// ---- The profit year view with an empty working year ----

TEST_F(DamagedLedgerTest, EmptyWorkingYearListsEveryMonthRowOfEveryYear)
{
    prepare({.working_year = QString()});
    for (const char* key : {"2011年5月", "2012年3月"})
        ASSERT_TRUE(insert_row(QStringLiteral("盈利情况表"),
                               {{QStringLiteral("统计年月"), QString::fromUtf8(key)},
                                {QStringLiteral("开支金额"), 5.0}}));
    MainWindow* window = open_window();
    ASSERT_TRUE(window);
    load_profit_year_list();
    platform::ReportListModel* rows = window->ui->盈利情况列表->list_model();
    // The two rows, the start's own row "年3月", an empty row and the totals.
    ASSERT_EQ(rows->row_count(), 5);
    EXPECT_EQ(rows->cell(4, 0), QStringLiteral("全年合计："));
    EXPECT_EQ(rows->cell(4, 1), QStringLiteral("10"));
}

// ---- The program folder's preparation ----

class PreparationTest : public ::testing::Test {
protected:
    void TearDown() override { reset_globals(); }
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("program")); }
};

TEST_F(PreparationTest, MakesOwnerOnlyFilesAndAStoreThatSignsIn)
{
    QString error;
    ASSERT_TRUE(prepare_program_folder(folder(), QStringLiteral("first pw"), &error))
        << error.toStdString();
    for (const char* file : {"password.edb", "config.ini", "date/默认账册.sjk"}) {
        const QFileInfo info(folder() + u'/' + QString::fromUtf8(file));
        EXPECT_TRUE(info.isFile()) << file;
        EXPECT_EQ(mode_of(info.filePath()), 0600u) << file;
    }
    // Nothing half-made is left beside them.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 0);
    UserStore store;
    ASSERT_TRUE(store.open(folder() + QStringLiteral("/password.edb"), user_store_password()));
    EXPECT_EQ(store.name(), QStringLiteral("admin"));
    EXPECT_TRUE(store.password_matches(QStringLiteral("first pw")));
}

// A preparation killed while writing the store left an empty file in older versions: the next
// run must not call such a folder ready.
TEST_F(PreparationTest, InterruptedEarlierStoreIsNotReportedReady)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile empty(folder() + QStringLiteral("/password.edb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QString error;
    EXPECT_FALSE(prepare_program_folder(folder(), QStringLiteral("pw"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("password.edb")));
}

TEST_F(PreparationTest, StoreIsBuiltAsideAndRenamedIntoPlace)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/password.edb");
    // A fill that fails half-way stands for an interrupted run: nothing under the name.
    EXPECT_EQ(platform::create_keyed_file(path, QStringLiteral("k"), [](sqlite3* db) {
        sqlite3_exec(db, "CREATE TABLE half (x)", nullptr, nullptr, nullptr);
        return false;
    }), platform::WriteOutcome::failed);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 0);
}

// ---- The skin data file ----

TEST(SkinFileTest, ReplacesAPlantedLinkInsteadOfWritingThroughIt)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("skinh.she"))));

    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    write_skin_files();
    QDir::setCurrent(before);

    EXPECT_EQ(file_bytes(victim), QByteArray("keep me"));
    const QFileInfo skin(dir.filePath(QStringLiteral("skinh.she")));
    EXPECT_FALSE(skin.isSymLink());
    EXPECT_TRUE(file_bytes(skin.filePath()).startsWith(".SHE"));
}

// ---- The registry stand-in ----

TEST(RegistryFileTest, IsCreatedOwnerOnly)
{
    QTemporaryDir dir;
    {
        const fixtally::test::ConfigHome config_home(dir.path());
        ASSERT_TRUE(platform::write_registry_number(QStringLiteral("Fixtally"), 42));
    }
    EXPECT_EQ(mode_of(dir.filePath(QStringLiteral("fixtally/registry.ini"))), 0600u);
}

// ---- Pictures ----

// A picture of 8 x 8 whose header is made to declare `width` x `height`.
QByteArray jpeg_declaring(int width, int height)
{
    QImage small(8, 8, QImage::Format_RGB888);
    small.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(small.save(&buffer, "JPG"));
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

TEST(JpegSizeTest, HugeDeclaredPictureIsRefusedBeforeDecoding)
{
    EXPECT_TRUE(platform::decode_jpeg(jpeg_declaring(60000, 60000)).isNull());
    EXPECT_TRUE(platform::decode_jpeg(jpeg_declaring(4097, 8)).isNull());
    EXPECT_TRUE(platform::decode_jpeg(jpeg_declaring(8, 4097)).isNull());
    EXPECT_FALSE(platform::decode_jpeg(jpeg_declaring(8, 8)).isNull());
}

// ---- Cipher settings ----

// Today's files name every setting a later SQLCipher could default otherwise, and the program
// derives their key at its own cost (the other tests use a cheap one).
TEST(CipherSettingsTest, ArePinnedOnEveryKeyedFile)
{
    const int test_cost = platform::key_iterations();
    platform::set_key_iterations(platform::program_key_iterations);
    const auto restore = qScopeGuard([test_cost] { platform::set_key_iterations(test_cost); });
    EXPECT_EQ(platform::program_key_iterations, 64000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pinned.db"));
    sqlite3* db = platform::open_keyed_database(path, QStringLiteral("k"), true);
    ASSERT_TRUE(db);
    const auto value = [db](const char* pragma) {
        sqlite3_stmt* query = nullptr;
        QString text;
        if (sqlite3_prepare_v2(db, pragma, -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        return text;
    };
    EXPECT_EQ(value("PRAGMA cipher_page_size"), QStringLiteral("4096"));
    EXPECT_EQ(value("PRAGMA kdf_iter"), QStringLiteral("64000"));
    EXPECT_EQ(value("PRAGMA cipher_use_hmac"), QStringLiteral("1"));
    // Known only to later releases; where known, SHA1 as today's files use.
    const QString hmac = value("PRAGMA cipher_hmac_algorithm");
    if (!hmac.isEmpty()) {
        EXPECT_EQ(hmac, QStringLiteral("HMAC_SHA1"));
        EXPECT_EQ(value("PRAGMA cipher_kdf_algorithm"), QStringLiteral("PBKDF2_HMAC_SHA1"));
    }
    sqlite3_close(db);
}

// ---- Integer reads ----

TEST(SaturatedIntTest, HoldsAtTheIntLimits)
{
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    EXPECT_EQ(platform::saturated_int(qint64(5'000'000'000)), top);
    EXPECT_EQ(platform::saturated_int(qint64(-5'000'000'000)), bottom);
    EXPECT_EQ(platform::saturated_int(qint64(-7)), -7);
    EXPECT_EQ(platform::saturated_int(1e300), top);
    EXPECT_EQ(platform::saturated_int(-1e300), bottom);
    EXPECT_EQ(platform::saturated_int(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(platform::saturated_int(2.5), 3);
    EXPECT_EQ(platform::saturated_int(-2.5), -3);
}

TEST_F(DamagedLedgerTest, IntegerReadOfAHugeStoredValueSaturates)
{
    prepare();
    platform::Connection connection;
    ASSERT_TRUE(connection.open(ledger_path(), ledger_password()));
    platform::Recordset records;
    records.attach(&connection);
    records.open(QStringLiteral("SELECT 5000000000 AS big, -1e300 AS small"));
    EXPECT_EQ(records.read_integer(QStringLiteral("big")), std::numeric_limits<int>::max());
    EXPECT_EQ(records.read_integer(QStringLiteral("small")), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace fixtally
