/*
 * Tests the report list: a table model whose rows are either plain texts or rows of a database
 * result formatted only when a cell is read, and the tree view that shows it as a flat list. A log
 * catches the Qt model tester's warnings, so that each model test can also check that inserts,
 * clears, reorders and replacements keep the item model contract. The view tests show a real
 * window with five rows, then drive it with mouse clicks and check its current row and its header,
 * double-click and right-click signals.
 */
#include "platform/report_list.h"
#include "support/ledger_fixture.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using platform::Connection;
using platform::RecordRows;
using platform::Recordset;
using platform::ReportListModel;
using platform::ReportListView;

namespace {

// Collects what QAbstractItemModelTester reports, so that a broken model contract fails the
// test with the tester's own words.
class ModelTesterLog {
public:
    // Installs the collecting handler and keeps the one it replaced; only one log may live at a
    // time, since the handler writes to shared storage.
    ModelTesterLog() { previous_ = qInstallMessageHandler(&ModelTesterLog::handle); }
    ~ModelTesterLog()
    {
        qInstallMessageHandler(previous_);
        // Emptied on destruction so that messages from one test never fail the next.
        messages().clear();
    }
    static QStringList& messages()
    {
        // Kept in a function-local static because a Qt message handler is a plain function with no
        // object to hold the list.
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Only the tester's category is kept; every other message is dropped here rather than
        // passed on to the previous handler.
        if (QByteArray(context.category ? context.category : "") == "qt.modeltest")
            messages().append(message);
    }
    QtMessageHandler previous_;
};

QStringList row_texts(const ReportListModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.column_count(); ++column)
        texts << model.cell(row, column);
    return texts;
}

// Each row is appended at the current row count and then filled cell by cell, so the model sees
// the same calls the program makes.
void fill(ReportListModel& model, const std::vector<QStringList>& rows)
{
    for (const QStringList& cells : rows) {
        const int row = model.row_count();
        model.insert_row(row);
        for (int column = 0; column < cells.size(); ++column)
            model.set_cell(row, column, cells[column]);
    }
}

TEST(ReportListModel, KeepsTheModelContractThroughInsertsCellsClearsAndReplacement)
{
    ModelTesterLog log;
    ReportListModel model;
    // Warning mode makes the tester report a broken contract through qWarning, where the log
    // collects it, instead of stopping the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    model.set_columns({"序号", "开支日期", "开支金额"});
    fill(model, {{"1", "2012年4月5日", "12.5"}, {"2", "2012年4月6日", "30"}});
    model.insert_row(0);                      // front
    model.set_cell(0, 0, "0");
    model.insert_row(2);                      // middle, left without cells
    // The model has 4 rows here, so row 5 is past the end; only row 4 would append.
    model.insert_row(model.row_count() + 1);  // past the end: ignored
    model.insert_row(-1);                     // ignored
    model.set_cell(9, 0, "x");                // no such row
    model.set_cell(1, 3, "x");                // no such column
    EXPECT_EQ(model.row_count(), 4);
    // A row is as wide as the columns: cells never written read as empty text.
    EXPECT_EQ(row_texts(model, 0), QStringList({"0", "", ""}));
    EXPECT_EQ(row_texts(model, 1), QStringList({"1", "2012年4月5日", "12.5"}));
    EXPECT_EQ(row_texts(model, 2), QStringList({"", "", ""}));
    EXPECT_EQ(row_texts(model, 3), QStringList({"2", "2012年4月6日", "30"}));
    EXPECT_EQ(model.data(model.index(3, 1), Qt::DisplayRole).toString(), "2012年4月6日");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "开支金额");

    model.clear_rows();
    EXPECT_EQ(model.row_count(), 0);
    // Clearing an empty model is allowed and must not upset the tester.
    model.clear_rows();
    // A row shorter than the columns is padded: {"8"} reads as "8", "", "".
    model.set_rows({{"7", "a", "b"}, {"8"}});
    EXPECT_EQ(model.row_count(), 2);
    EXPECT_EQ(row_texts(model, 1), QStringList({"8", "", ""}));
    model.set_columns({"姓名"});
    // Setting new columns drops every row.
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(model.column_count(), 1);

    EXPECT_TRUE(ModelTesterLog::messages().isEmpty()) << ModelTesterLog::messages().join('\n').toStdString();
}

TEST(ReportListModel, ColumnZeroLeftAlignedOthersRightAligned)
{
    ReportListModel model;
    model.set_columns({"维修单号", "数量", "报价"});
    fill(model, {{"A1", "2", "80"}});
    // Only the horizontal bits are compared, since the model may also set a vertical alignment.
    const auto alignment = [&](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    const auto header_alignment = [&](int column) {
        return model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignLeft);
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignRight);
    EXPECT_EQ(header_alignment(0), Qt::AlignLeft);
    EXPECT_EQ(header_alignment(2), Qt::AlignRight);
}

// A list over a database result: three rows of (序号, 开支项目, 开支金额), whose formatter
// records every cell it is asked for and marks its texts ("1 项" for 序号 1).
class LazyRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(connection.open(fixtally::test::make_temp_ledger(dir),
                                    fixtally::test::test_ledger_password()));
        recordset.attach(&connection);
        ASSERT_TRUE(recordset.open(QStringLiteral(
            "SELECT 1 AS 序号, '房租' AS 开支项目, 1500 AS 开支金额 "
            "UNION ALL SELECT 2, '水电', 230.5 UNION ALL SELECT 3, NULL, 45")));
        model.set_columns({"序号", "开支项目", "开支金额"});
        // The formatter is called with the result's own row and column; the model keeps it and
        // asks it only when a cell is read.
        model.set_lazy_rows(recordset.rows(), [this](const RecordRows& rows, int row, int column) {
            asked.emplace_back(row, column);
            return rows.text(row, column) + QStringLiteral(" 项");
        });
    }

    QTemporaryDir dir;
    Connection connection;
    Recordset recordset;
    ReportListModel model;
    std::vector<std::pair<int, int>> asked;  // (source row, column) of each formatted cell
};

TEST_F(LazyRowsTest, FormatsACellOnlyWhenItIsRead)
{
    EXPECT_EQ(model.row_count(), 3);
    EXPECT_TRUE(asked.empty());

    // Only the two cells read are formatted, in the order read, so asked holds (1, 2) then (2, 1).
    EXPECT_EQ(model.cell(1, 2), "230.5 项");
    // The NULL in row 3 gives empty text, to which the formatter still adds its mark.
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), " 项");
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}));
    // Outside the rows or the columns nothing is formatted.
    EXPECT_EQ(model.cell(3, 0), QString());
    EXPECT_EQ(model.cell(0, 3), QString());
    EXPECT_EQ(model.cell(0, -1), QString());
    // Cells outside the rows or columns return empty text without a call to the formatter.
    EXPECT_EQ(asked.size(), 2u);

    // rows() reads every cell, so each is formatted here.
    EXPECT_EQ(model.rows(), (std::vector<QStringList>{{"1 项", "房租 项", "1500 项"},
                                                      {"2 项", "水电 项", "230.5 项"},
                                                      {"3 项", " 项", "45 项"}}));
}

TEST_F(LazyRowsTest, KeepsItsTextsAfterTheRecordsetIsOpenedAgain)
{
    // The model holds the rows of the earlier result, so opening another query, a failing one or
    // closing the recordset leaves its texts as they were.
    ASSERT_TRUE(recordset.open(QStringLiteral("SELECT 9 AS 序号")));
    EXPECT_EQ(row_texts(model, 0), QStringList({"1 项", "房租 项", "1500 项"}));
    EXPECT_FALSE(recordset.open(QStringLiteral("SELECT * FROM 没有的表")));
    recordset.close();
    EXPECT_EQ(row_texts(model, 2), QStringList({"3 项", " 项", "45 项"}));
}

TEST_F(LazyRowsTest, WrittenCellsAndInsertedRowsLiveAmongTheResultsRows)
{
    ModelTesterLog log;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    // A written cell makes its row plain: the other cells keep their texts.
    model.set_cell(1, 0, "二");
    model.insert_row(0);
    model.set_cell(0, 2, "合计");
    // Row 4 is the row count here, so this appends; rows() gives an empty list for a row with no
    // cells.
    model.insert_row(4);
    EXPECT_EQ(model.rows(), (std::vector<QStringList>{{"", "", "合计"},
                                                      {"1 项", "房租 项", "1500 项"},
                                                      {"二", "水电 项", "230.5 项"},
                                                      {"3 项", " 项", "45 项"},
                                                      {}}));
    // The written row 2 is now plain, so reading it must not reach the formatter again.
    asked.clear();
    EXPECT_EQ(model.cell(2, 1), "水电 项");
    EXPECT_TRUE(asked.empty());  // a plain row no longer asks the formatter

    // Each entry names the old row that takes that place: new row 0 is old row 3 ("3 项"), new row
    // 1 is old row 2 ("二"), new row 3 is old row 0 (the 合计 row).
    model.reorder_rows({3, 2, 1, 0, 4});
    EXPECT_EQ(row_texts(model, 0), QStringList({"3 项", " 项", "45 项"}));
    EXPECT_EQ(row_texts(model, 1), QStringList({"二", "水电 项", "230.5 项"}));
    EXPECT_EQ(row_texts(model, 3), QStringList({"", "", "合计"}));
    // A list that does not name every row exactly once leaves the order unchanged.
    model.reorder_rows({0, 1});  // not every row once: ignored
    EXPECT_EQ(row_texts(model, 0), QStringList({"3 项", " 项", "45 项"}));

    // Setting plain rows replaces the result's rows entirely.
    model.set_rows({{"7"}});
    EXPECT_EQ(model.rows(), std::vector<QStringList>{{"7"}});
    model.clear_rows();
    EXPECT_EQ(model.row_count(), 0);

    EXPECT_TRUE(ModelTesterLog::messages().isEmpty())
        << ModelTesterLog::messages().join('\n').toStdString();
}

// A shown list of five rows, as the main window has them.
class ReportListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<ReportListView>();
        view->set_columns({"序号", "开支项目", "开支金额"}, {50, 200, 100});
        fill(*view->list_model(), {{"1", "房租", "1500"},
                                   {"2", "水电", "230.5"},
                                   {"3", "午餐", "45"},
                                   {"4", "配件运费", "12"},
                                   {"5", "杂项", "8"}});
        // The window must be shown and exposed before visualRect gives real places to click.
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QPoint centre_of_row(int row) const
    {
        // Column 1 is used because it is the widest, so its centre lies well inside the row.
        return view->visualRect(view->list_model()->index(row, 1)).center();
    }

    QPoint below_the_rows() const
    {
        // Twenty pixels below the last row; with five rows in a 300-pixel-high view this point is
        // still inside the viewport but on no row.
        const QRect last = view->visualRect(view->list_model()->index(view->list_model()->row_count() - 1, 1));
        return {last.center().x(), last.bottom() + 20};
    }

    std::unique_ptr<ReportListView> view;
};

TEST_F(ReportListViewTest, IsAFlatReadOnlyFullRowSingleSelectionList)
{
    EXPECT_FALSE(view->rootIsDecorated());
    EXPECT_TRUE(view->uniformRowHeights());
    EXPECT_TRUE(view->alternatingRowColors());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(view->header()->sectionsClickable());
    EXPECT_EQ(view->header()->sectionSize(0), 50);
    EXPECT_EQ(view->header()->sectionSize(1), 200);
    EXPECT_EQ(view->header()->sectionSize(2), 100);
}

TEST_F(ReportListViewTest, CurrentRowIsMinusOneWithoutACurrentIndex)
{
    // The shown list has focus, which alone selects nothing.
    EXPECT_EQ(view->current_row(), -1);

    view->set_current_row(3);
    EXPECT_EQ(view->current_row(), 3);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(3, {}));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre_of_row(1));
    EXPECT_EQ(view->current_row(), 1);

    view->set_current_row(-1);
    EXPECT_EQ(view->current_row(), -1);
    view->set_current_row(2);
    // The row count names no row, so the current row is cleared instead of kept at 2.
    view->set_current_row(view->list_model()->row_count());
    EXPECT_EQ(view->current_row(), -1);

    view->set_current_row(2);
    // Clearing the rows drops the current index, and setting row 0 of an empty list finds nothing
    // to make current.
    view->list_model()->clear_rows();
    EXPECT_EQ(view->current_row(), -1);
    view->set_current_row(0);
    EXPECT_EQ(view->current_row(), -1);
}

TEST_F(ReportListViewTest, MouseOnHeaderAndRowsEmitsTheListSignals)
{
    QSignalSpy header_clicks(view.get(), &ReportListView::header_clicked);
    QSignalSpy double_clicks(view.get(), &ReportListView::row_double_clicked);
    QSignalSpy right_clicks(view.get(), &ReportListView::row_right_clicked);

    QHeaderView* header = view->header();
    // The point lies in the middle of section 2, halfway down the header.
    const QPoint on_section_2(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                              header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, on_section_2);
    ASSERT_EQ(header_clicks.size(), 1);
    EXPECT_EQ(header_clicks[0][0].toInt(), 2);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre_of_row(3));
    EXPECT_TRUE(double_clicks.isEmpty());
    // A double click on row 3 reports that row; the single click before it reported nothing.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre_of_row(3));
    ASSERT_EQ(double_clicks.size(), 1);
    EXPECT_EQ(double_clicks[0][0].toInt(), 3);

    // A right mouse button reaches a widget as a context-menu event at the pointer.
    const auto right_click = [&](const QPoint& at) {
        // QTest's right click does not itself produce a context-menu event, so one is sent to the
        // viewport at the same point, as the window system would.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    };
    right_click(centre_of_row(2));
    ASSERT_EQ(right_clicks.size(), 1);
    EXPECT_EQ(right_clicks[0][0].toInt(), 2);
    // The signal carries the row and the global position of the pointer.
    EXPECT_EQ(right_clicks[0][1].toPoint(), view->viewport()->mapToGlobal(centre_of_row(2)));

    // Below the last row there is no row to report; a double click there still reaches the
    // list's handler, which then finds no row.
    right_click(below_the_rows());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below_the_rows());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below_the_rows());
    EXPECT_EQ(right_clicks.size(), 1);
    ASSERT_EQ(double_clicks.size(), 2);
    // Below the rows the right click emits nothing, but the double click still emits, with -1 as
    // its row.
    EXPECT_EQ(double_clicks[1][0].toInt(), -1);
}

}  // namespace
