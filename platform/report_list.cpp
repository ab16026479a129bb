/*
 * Keeps a flat list's rows as either written texts or indexes into a shared database result, whose
 * cell texts a formatter makes on each read, and shows them through a tree view set up as a
 * single-selection, full-row list. Bulk changes (columns, set_rows, set_lazy_rows, reorder_rows,
 * clear_rows) are model resets, while insert_row and set_cell announce a single row or cell. A row
 * with a source becomes written texts the first time one of its cells is set. The view turns
 * header clicks, double clicks and context menu requests into its own signals.
 */
#include "platform/report_list.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace platform {

namespace {

// Column 0 holds the record's key and reads left to right; the other columns are figures.
Qt::Alignment alignment_of(int column)
{
    return (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

}  // namespace

void ReportListModel::set_columns(const QStringList& titles)
{
    beginResetModel();
    titles_ = titles;
    rows_.clear();
    // The result and the formatter go with the rows, since no row refers to them any more.
    source_.reset();
    formatter_ = {};
    endResetModel();
}

int ReportListModel::column_count() const
{
    return static_cast<int>(titles_.size());
}

int ReportListModel::row_count() const
{
    return static_cast<int>(rows_.size());
}

void ReportListModel::clear_rows()
{
    // An empty list needs no reset, so the view gets no reset signals for it.
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    source_.reset();
    formatter_ = {};
    endResetModel();
}

void ReportListModel::insert_row(int row)
{
    // row_count() itself is allowed, and that is the append.
    if (row < 0 || row > row_count())
        return;
    beginInsertRows({}, row, row);
    // The new row has source -1 and no cells, so it reads as empty until set_cell fills it.
    rows_.insert(rows_.begin() + row, Row());
    endInsertRows();
}

void ReportListModel::set_cell(int row, int column, const QString& text)
{
    if (row < 0 || row >= row_count() || column < 0 || column >= column_count())
        return;
    Row& written = rows_[static_cast<std::size_t>(row)];
    // A result's row first takes all column_count() of its formatted texts, so the cells not set
    // keep their texts once the row stops pointing into the result; setting column 2 of result row
    // 5 stores all of row 5's texts, then overwrites column 2.
    if (written.source >= 0) {
        written.cells = cells_of(written);
        written.source = -1;
    }
    // Storage is made on the first write and sized to every column at once; a row from set_rows
    // that holds fewer cells grows here too.
    if (written.cells.size() <= column)
        written.cells.resize(column_count());
    written.cells[column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

QString ReportListModel::cell(int row, int column) const
{
    if (row < 0 || row >= row_count() || column < 0)
        return {};
    const Row& shown = rows_[static_cast<std::size_t>(row)];
    if (shown.source >= 0)
        return column < column_count() ? formatter_(*source_, shown.source, column) : QString();
    return column < shown.cells.size() ? shown.cells[column] : QString();
}

void ReportListModel::set_rows(std::vector<QStringList> rows)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    // Each list is moved out of the by-value parameter, not copied.
    for (QStringList& cells : rows) rows_.push_back({-1, std::move(cells)});
    source_.reset();
    formatter_ = {};
    endResetModel();
}

void ReportListModel::set_lazy_rows(std::shared_ptr<const RecordRows> rows, CellFormatter formatter)
{
    beginResetModel();
    rows_.clear();
    // A null result gives no rows; row i starts at result row i, so reorder_rows later moves these
    // indexes and never the result.
    rows_.resize(static_cast<std::size_t>(rows ? rows->row_count() : 0));
    for (std::size_t row = 0; row < rows_.size(); ++row) rows_[row].source = static_cast<int>(row);
    source_ = std::move(rows);
    formatter_ = std::move(formatter);
    endResetModel();
}

void ReportListModel::reorder_rows(const std::vector<int>& order)
{
    // Only the size is checked; order {2,0,1} over rows A,B,C gives C,A,B.
    if (order.size() != rows_.size())
        return;
    beginResetModel();
    std::vector<Row> reordered;
    reordered.reserve(rows_.size());
    for (const int row : order)
        reordered.push_back(std::move(rows_[static_cast<std::size_t>(row)]));
    rows_ = std::move(reordered);
    endResetModel();
}

std::vector<QStringList> ReportListModel::rows() const
{
    std::vector<QStringList> texts;
    texts.reserve(rows_.size());
    for (const Row& row : rows_) texts.push_back(cells_of(row));
    return texts;
}

QStringList ReportListModel::cells_of(const Row& row) const
{
    // A written row returns its cells as held, possibly fewer than the columns.
    if (row.source < 0)
        return row.cells;
    QStringList texts;
    texts.reserve(column_count());
    for (int column = 0; column < column_count(); ++column)
        texts.append(formatter_(*source_, row.source, column));
    return texts;
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows, so the tree view shows no children under any row.
    return parent.isValid() ? 0 : row_count();
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : column_count();
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    // An index outside the rows and columns, of another model or with a parent, gives no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole: return cell(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignment_of(index.column()));
    default: return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= column_count())
        return {};
    switch (role) {
    case Qt::DisplayRole: return titles_[section];
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignment_of(section));
    default: return {};
    }
}

// The model is the view's child, so it lives as long as the view.
ReportListView::ReportListView(QWidget* parent) : QTreeView(parent), model_(new ReportListModel(this))
{
    setModel(model_);
    // No root decoration and no expanding make the tree view look like a flat list; edits are off
    // because the texts come from code.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // Clicks on a header section reach callers as header_clicked; sections stay in place, so the
    // view's column numbers stay the model's.
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(header(), &QHeaderView::sectionClicked, this, &ReportListView::header_clicked);
    connect(this, &QWidget::customContextMenuRequested, this, &ReportListView::context_menu_requested);
}

ReportListModel* ReportListView::list_model() const
{
    return model_;
}

void ReportListView::set_columns(const QStringList& titles, const QList<int>& widths)
{
    model_->set_columns(titles);
    // Widths without a title are ignored, and columns without a width keep the header's own.
    for (int column = 0; column < titles.size() && column < widths.size(); ++column)
        header()->resizeSection(column, widths[column]);
}

int ReportListView::current_row() const
{
    // Keyboard focus alone gives the view a current index without selecting it; the list's
    // current row is the one the user (or set_current_row) selected.
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isRowSelected(current.row(), {}) ? current.row() : -1;
}

void ReportListView::set_current_row(int row)
{
    if (row < 0 || row >= model_->row_count()) {
        // With the selection cleared, current_row() returns -1 even if a current index stays.
        selectionModel()->clear();
        return;
    }
    // The row becomes current and selected as a whole, replacing any other selection.
    selectionModel()->setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ReportListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first, so the row under it is selected before the signal
    // goes out.
    QTreeView::mouseDoubleClickEvent(event);
    // The view's own signal comes only for a row; the list's double click comes wherever the
    // list was hit, and the dispatch checks the selection itself.
    if (event->button() == Qt::LeftButton)
        emit row_double_clicked(indexAt(event->position().toPoint()).row());
}

void ReportListView::context_menu_requested(const QPoint& position)
{
    // The position comes in viewport coordinates (the scroll area maps it there).
    const QModelIndex index = indexAt(position);
    // A right click on empty space sends nothing.
    if (index.isValid())
        emit row_right_clicked(index.row(), viewport()->mapToGlobal(position));
}

}  // namespace platform
