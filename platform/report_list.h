#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <vector>

namespace platform {

// The report list view's rows: every cell holds text. Bulk inserts stay fast for 100,000 rows:
// insert_row announces each row on its own (cheap: the view only schedules one relayout while
// a loader fills it), and a row holds no cell storage until its first set_cell. set_rows is the
// one-step replacement (a model reset) for callers that build all rows first.
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the columns (titles) and removes every row.
    void set_columns(const QStringList& titles);
    int column_count() const;
    int row_count() const;
    void clear_rows();
    // Inserts an empty row at `row` (0 .. row_count()); other positions are ignored. Appending
    // is the cheap case; an insertion above moves the rows below it.
    void insert_row(int row);
    // Cells outside the rows and columns are ignored (set) or empty (read).
    void set_cell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    // Replaces every row at once (used by bulk fills and by sorting); a reset of the model, so
    // the view's current row is gone afterwards.
    void set_rows(std::vector<QStringList> rows);
    // A row may hold fewer cells than there are columns: the missing ones are empty.
    const std::vector<QStringList>& rows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList titles_;
    std::vector<QStringList> rows_;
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
    void row_double_clicked(int row);
    void row_right_clicked(int row, const QPoint& global_position);

private:
    void context_menu_requested(const QPoint& position);

    ReportListModel* model_;
};

}  // namespace platform
