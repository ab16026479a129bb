#include "maintenance/excel_import_window.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/excel_exchange.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/workbook.h"
#include "ui_excel_import_window.h"

#include <malloc.h>
#include <QHash>
#include <algorithm>
#include <array>

namespace fixtally {

namespace {

using platform::Workbook;

const QString hint_title = QStringLiteral("提示...");
constexpr int import_column_width = 80;

enum class Conversion { text, integer, datetime, sex };

// A ledger column written from a list column.
struct Field {
    int list_column;
    const char* ledger_column;
    Conversion conversion;
};

}  // namespace

struct ImportKind {
    QRadioButton* Ui::ExcelImportWindow::*radio;
    int main_tab;  // the main window's tab page shown on reading; -1 leaves it
    QStringList titles;
    const char* table;
    bool skip_existing;  // rows whose column-0 text the table already holds are skipped
    std::vector<Field> fields;
    const char* success_message;
    void (*open_table)();  // with load_list: reloads the main list after a save; may be null
    void (*load_list)();
};

namespace {

QStringList one_title(const char* title)
{
    return {QString::fromUtf8(title)};
}

ImportKind pick_list_kind(QRadioButton* Ui::ExcelImportWindow::*radio, const char* table,
                          const char* column, const char* message)
{
    return {radio,   -1,      one_title(column),
            table,   true,    {{0, column, Conversion::text}},
            message, nullptr, nullptr};
}

// The kinds in the order the radio buttons are tested.
const std::array<ImportKind, 7>& import_kinds()
{
    using Ui::ExcelImportWindow;
    using enum Conversion;
    static const std::array<ImportKind, 7> kinds = {{
        {&ExcelImportWindow::配件库存单选框,
         5,
         sheet_titles({"配件名称", "配件库存数量"}),
         "配件名称表",
         true,
         {{0, "配件名称", text}, {1, "配件库存数量", integer}},
         "配件库存数据导入成功！",
         open_stock_table,
         load_stock_list},
        {&ExcelImportWindow::导入通讯录单选框,
         6,
         contact_sheet_titles(),
         "通讯记录表",
         false,
         {{1, "录入时间", datetime},
          {2, "姓名", text},
          {3, "通讯类别", text},
          {4, "性别", sex},
          {5, "联系电话", text},
          {6, "住址", text},
          {7, "录入员", text}},
         "通讯录数据导入成功！",
         open_contact_table,
         load_contact_list},
        {&ExcelImportWindow::员工信息单选框,
         8,
         employee_sheet_titles(),
         "员工信息表",
         false,
         {{1, "入职时间", datetime},
          {2, "姓名", text},
          {3, "员工分类", text},
          {4, "性别", sex},
          {5, "年龄", integer},
          {6, "身份证号码", text},
          {7, "住址", text},
          {8, "学历", text},
          {9, "手机", text},
          {10, "电话", text},
          {11, "QQ", text},
          {12, "邮箱", text},
          {13, "录入员", text}},
         "员工信息数据导入成功！",
         open_employee_table,
         load_employee_list},
        pick_list_kind(&ExcelImportWindow::开支项目单选框, "开支项目表", "开支项目",
                       "开支项目数据导入成功！"),
        pick_list_kind(&ExcelImportWindow::维修项目单选框, "维修项目表", "维修项目",
                       "维修项目数据导入成功！"),
        pick_list_kind(&ExcelImportWindow::通讯分类单选框, "通讯类别表", "通讯类别",
                       "通讯类别数据导入成功！"),
        pick_list_kind(&ExcelImportWindow::员工分类单选框, "员工分类表", "员工分类",
                       "员工分类数据导入成功！"),
    }};
    return kinds;
}

// Blank: nothing left once every half-width and full-width space is removed.
bool is_blank(const QString& text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\u3000')
            return false;
    return true;
}

// A text that is no date gives the empty date, 1 January of the year 100.
QDateTime imported_datetime(const QString& text)
{
    const QDateTime value = platform::text_to_datetime(text);
    return value.isValid() ? value : QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

// Writes the list's texts of one kind into the columns of its records.
class FieldWriter {
public:
    explicit FieldWriter(const ImportKind& kind)
    {
        for (const Field& field : kind.fields)
            columns_.push_back(QString::fromUtf8(field.ledger_column));
    }

    void write(platform::Recordset& records, const ImportKind& kind, const QStringList& cells)
    {
        for (std::size_t i = 0; i < kind.fields.size(); ++i) {
            const Field& field = kind.fields[i];
            write_field(records, field, columns_[i], cells.value(field.list_column));
        }
    }

private:
    void write_field(platform::Recordset& records, const Field& field, const QString& column,
                     const QString& text)
    {
        switch (field.conversion) {
            case Conversion::text:
                records.write_text(column, text);
                break;
            case Conversion::integer:
                records.write_integer(column, platform::text_to_integer(text));
                break;
            case Conversion::datetime:
                records.write_datetime(column, datetime(text));
                break;
            case Conversion::sex:
                // Exactly 男 or 女; any other text leaves the column unwritten.
                if (text == QStringLiteral("男") || text == QStringLiteral("女"))
                    records.write_yesno(column, text == QStringLiteral("男"));
                break;
        }
    }

    // Dates repeat down a sheet (the rows entered on one day): each text is converted once.
    QDateTime datetime(const QString& text)
    {
        auto known = dates_.constFind(text);
        if (known == dates_.cend())
            known = dates_.insert(text, imported_datetime(text));
        return *known;
    }

    std::vector<QString> columns_;  // the ledger column of each field
    QHash<QString, QDateTime> dates_;
};

QString read_failure_text(Workbook::OpenError error)
{
    switch (error) {
        case Workbook::OpenError::unreadable:
            return QStringLiteral("无法打开该EXCEL文件，请检查文件是否存在！");
        case Workbook::OpenError::too_large:
            return QStringLiteral("该EXCEL文件数据过多或已损坏，无法导入！");
        case Workbook::OpenError::reader_missing:
            return QStringLiteral("不能读取EXCEL表：本程序的读表程序 fixtally-workbook-reader "
                                  "缺失或不能运行，请重新安装本程序！");
        case Workbook::OpenError::too_slow:
            return QStringLiteral("读取EXCEL表超时：文件太大或太复杂。");
        default:
            return QStringLiteral("该文件不是有效的EXCEL工作簿或已损坏，无法导入！");
    }
}

// "第3、5、8行", the first few of them.
QString row_numbers_text(const std::vector<int>& rows)
{
    constexpr std::size_t shown = 20;
    QStringList numbers;
    for (std::size_t i = 0; i < rows.size() && i < shown; ++i) numbers << QString::number(rows[i]);
    return QStringLiteral("第") + numbers.join(u'、') + QStringLiteral("行") +
           (rows.size() > shown ? QStringLiteral("等") : QString());
}

}  // namespace

ExcelImportWindow::ExcelImportWindow(QWidget* parent)
    : QDialog(parent), ui(new Ui::ExcelImportWindow)
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->选择文件按钮, &QPushButton::clicked, this,
            &ExcelImportWindow::select_file_button_clicked);
    connect(ui->保存数据导入按钮, &QPushButton::clicked, this,
            &ExcelImportWindow::save_data_button_clicked);
    connect(ui->数据导入取消按钮, &QPushButton::clicked, this,
            &ExcelImportWindow::cancel_button_clicked);
}

ExcelImportWindow::~ExcelImportWindow() = default;

const ImportKind* ExcelImportWindow::selected_kind() const
{
    for (const ImportKind& kind : import_kinds())
        if ((ui.get()->*kind.radio)->isChecked())
            return &kind;
    return nullptr;
}

void ExcelImportWindow::select_file_button_clicked()
{
    if (work_ != Work::none)
        return;  // a read or save is running: a second one would mix its rows in
    // The import is for administrators only, whatever opened this window: checked again before
    // the main window's page turns.
    if (current_user_rights != 1)
        return;
    const ImportKind* kind = selected_kind();
    if (!kind) {
        platform::message_box(this, QStringLiteral("请先选择导入项目！"), hint_title,
                              platform::MB_ICONINFORMATION | platform::MB_OK);
        return;
    }
    const QString path = choose_workbook_file(false);
    if (path.isEmpty())
        return;
    // Only the page turns: menus, buttons and the summary line stay until the save reloads it.
    if (kind->main_tab >= 0)
        show_module_page(kind->main_tab);
    read_workbook(*kind, path);
}

void ExcelImportWindow::read_workbook(const ImportKind& kind, const QString& path)
{
    ExcelWorkGuard guard;
    if (!guard.started())
        return;
    work_ = Work::reading;
    stop_read_ = false;
    platform::SheetTexts sheet;
    const int columns = int(kind.titles.size());
    const bool opened = open_workbook(sheet, path, columns, stop_read_);
    if (stop_read_) {
        close_after_stopped_read();
        return;
    }
    if (!opened) {
        // The list, its kind and the caption stay those of the rows read before.
        work_ = Work::none;
        platform::message_box(this, read_failure_text(sheet.open_error()), hint_title,
                              platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    setWindowTitle(QStringLiteral("数据导入（") + path + QStringLiteral("）"));

    // Each read starts from an empty list of the kind's columns.
    platform::ReportListView* list = ui->导入超级列表框;
    list->set_columns(kind.titles, QList<int>(kind.titles.size(), import_column_width));
    read_kind_ = &kind;
    sheet_rows_.clear();
    cut_rows_.clear();
    std::vector<QStringList> rows;
    QProgressBar* progress = ui->数据导入进度条;
    progress->setRange(0, std::max(sheet.row_count(), 1));
    ProgressPacer pacer([progress](int done) { progress->setValue(done); });
    // Row 1 holds the sheet's titles; reading ends at the first row whose cells are all blank.
    // The rows kept move into the list as they were read, and the list is filled once.
    for (int r = 2; r <= Workbook::max_rows; ++r) {
        pacer.step(r - 1);
        if (stop_read_) {
            close_after_stopped_read();
            return;
        }
        const QStringList& cells = sheet.row(r);
        if (std::all_of(cells.cbegin(), cells.cend(), is_blank))
            break;
        // A row without its first cell (序号, 配件名称 or the item) is left out.
        if (!is_blank(cells.front())) {
            cut_rows_.push_back(sheet.is_cut(r));
            rows.push_back(sheet.take_row(r));
            sheet_rows_.push_back(r);
        }
    }
    list->list_model()->set_rows(std::move(rows));
    progress->setValue(0);
    sheet = {};
    // The pages that the read's freed memory (its row vector, the rows of an earlier read) left
    // between blocks still in use go back to the system; those at a heap's top went as they were
    // freed (see main()).
    malloc_trim(0);
    work_ = Work::none;
}

void ExcelImportWindow::close_after_stopped_read()
{
    work_ = Work::none;
    QDialog::reject();
}

void ExcelImportWindow::save_data_button_clicked()
{
    if (work_ != Work::none)
        return;
    // Administrators only, as for reading: the rights may have changed since the rows were read.
    if (current_user_rights != 1)
        return;
    if (!read_kind_ || ui->导入超级列表框->list_model()->row_count() == 0) {
        platform::message_box(this,
                              QStringLiteral("请先选择需要导入项目，\r\n或选择准备导入的文件！"),
                              hint_title, platform::MB_ICONINFORMATION | platform::MB_OK);
        return;
    }
    if (platform::message_box(
            this, QStringLiteral("是否保存当前导入数据？"), QStringLiteral("保存导入数据询问..."),
            platform::MB_ICONINFORMATION | platform::MB_OKCANCEL) != platform::IDOK)
        return;
    ExcelWorkGuard guard;
    if (!guard.started())
        return;
    work_ = Work::saving;
    save_rows(*read_kind_);
    work_ = Work::none;
}

void ExcelImportWindow::save_rows(const ImportKind& kind)
{
    const std::vector<QStringList> rows = ui->导入超级列表框->list_model()->rows();
    QProgressBar* progress = ui->数据导入进度条;
    progress->setRange(0, int(rows.size()));
    platform::Recordset& records = shared_recordset();
    const QString table = QString::fromUtf8(kind.table);
    const QString key_column = QString::fromUtf8(kind.fields.front().ledger_column);
    std::vector<int> refused;
    FieldWriter writer(kind);
    ProgressPacer pacer([progress](int done) { progress->setValue(done); });

    // One transaction: the rows the ledger takes are saved together, or none when it fails.
    platform::Transaction transaction(ledger_connection());
    if (!kind.skip_existing)
        records.open_table(table);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QStringList& cells = rows[i];
        bool append = true;
        if (cut_rows_[i]) {
            // A cell longer than any ledger column was cut while reading: its row is refused.
            refused.push_back(sheet_rows_[i]);
            append = false;
        } else if (kind.skip_existing) {
            // A name added by an earlier row is found here, so a repeated name is added once.
            records.open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                             key_column + QStringLiteral("=?"),
                         {cells.value(0)});
            append = records.record_count() == 0;
        }
        if (append) {
            records.add();
            writer.write(records, kind, cells);
            if (!records.store())
                refused.push_back(sheet_rows_[i]);
        }
        pacer.step(int(i) + 1);
    }
    progress->setValue(int(rows.size()));
    if (!transaction.commit()) {
        platform::message_box(this, QStringLiteral("数据导入失败，没有保存任何数据！"), hint_title,
                              platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    platform::message_box(this, QString::fromUtf8(kind.success_message), hint_title,
                          platform::MB_ICONINFORMATION | platform::MB_OK);
    if (!refused.empty())
        platform::message_box(
            this,
            QStringLiteral("以下%1行数据过长或超出范围，未能导入：\r\n").arg(refused.size()) +
                row_numbers_text(refused),
            hint_title, platform::MB_ICONWARNING | platform::MB_OK);
    if (kind.open_table) {
        kind.open_table();
        kind.load_list();
    }
    work_ = Work::none;
    accept();
}

void ExcelImportWindow::cancel_button_clicked()
{
    reject();
}

void ExcelImportWindow::reject()
{
    if (work_ == Work::reading)
        stop_read_ = true;  // the read ends at once and closes the window
    else if (work_ == Work::none)
        QDialog::reject();
}

void main_menu_excel_import_clicked()
{
    // The menu entry is usable by administrators only; the handler checks it again.
    if (current_user_rights != 1)
        return;
    {
        ExcelImportWindow window(main_window());
        platform::open_modal(&window);
    }
    // The window's list held the rows read: with the window gone, their pages go back as well.
    malloc_trim(0);
}

}  // namespace fixtally
