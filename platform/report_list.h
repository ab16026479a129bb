#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "platform/database.h"

namespace platform {

// The report list view's rows: every cell holds text. Bulk inserts stay fast for 100,000 rows:
// insert_row announces each row on its own (cheap: the view only schedules one relayout while
// a loader fills it), and a row holds no cell storage until its first set_cell. set_rows is the
// one-step replacement (a model reset) for callers that build all rows first; set_lazy_rows
// shows the rows of a database result and makes each cell's text only when it is read, so a
// list of 100,000 records fills in the time the database takes to select them.
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The text of `column` of the result's row `row`.
    using CellFormatter = std::function<QString(const RecordRows& rows, int row, int column)>;

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the columns (titles) and removes every row.
    void set_columns(const QStringList& titles);
    int column_count() const;
    int row_count() const;
    void clear_rows();
    // Inserts an empty row at `row` (0 .. row_count()); other positions are ignored. Appending
    // is the cheap case; an insertion above moves the rows below it.
    void insert_row(int row);
    // Cells outside the rows and columns are ignored (set) or empty (read). Setting a cell of
    // a result's row first gives that row all its texts, so the other cells read as before.
    void set_cell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    // Replaces every row at once (used by bulk fills); a reset of the model, so the view's
    // current row is gone afterwards. A row may hold fewer cells than there are columns: the
    // missing ones are empty.
    void set_rows(std::vector<QStringList> rows);
    // Replaces every row by the rows of `rows`, in their order, with the texts that `formatter`
    // gives for the columns 0 .. column_count() - 1 when a cell is read. The list keeps `rows`
    // alive, so a later open of the recordset does not change what it shows. A model reset.
    void set_lazy_rows(std::shared_ptr<const RecordRows> rows, CellFormatter formatter);
    // Puts the rows in a new order: the row shown at i is the one at order[i] before. `order`
    // holds every row once. A model reset, as set_rows.
    void reorder_rows(const std::vector<int>& order);
    // Every row's texts, made now: a result's row gives column_count() texts, a written row
    // the cells it holds.
    std::vector<QStringList> rows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A row of the result (source >= 0), or a row of written texts (source -1).
    struct Row {
        int source = -1;
        QStringList cells;
    };
    QStringList cells_of(const Row& row) const;

    QStringList titles_;
    std::vector<Row> rows_;
    std::shared_ptr<const RecordRows> source_;  // the result that rows with a source show
    CellFormatter formatter_;
};

// The report list view: a flat, full-row-select list over its own ReportListModel.
class ReportListView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget* parent = nullptr);

    ReportListModel* list_model() const;
    // Columns with their titles and widths in pixels; column 0 left-aligned, the others right.
    void set_columns(const QStringList& titles, const QList<int>& widths);
    // The current (selected) row, -1 when none. Focus alone makes no row current.
    int current_row() const;
    // Makes `row` current and selected; a row outside the list (such as -1) leaves none current.
    void set_current_row(int row);

signals:
    void header_clicked(int column);
    // A double click anywhere in the list, also below the last row (`row` is then -1).
    void row_double_clicked(int row);
    void row_right_clicked(int row, const QPoint& global_position);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void context_menu_requested(const QPoint& position);

    ReportListModel* model_;
};

}  // namespace platform
