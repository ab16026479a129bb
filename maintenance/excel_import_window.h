#pragma once
#include <QDialog>
#include <atomic>
#include <memory>
#include <vector>

namespace Ui {
class ExcelImportWindow;
}

namespace fixtally {

struct ImportKind;

// Reads the first sheet of a workbook into its list and appends the rows to the ledger table of
// the chosen kind: part names with their stock counts, contacts, employees or a pick list.
class ExcelImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExcelImportWindow(QWidget* parent = nullptr);
    ~ExcelImportWindow() override;

    std::unique_ptr<Ui::ExcelImportWindow> ui;

    void select_file_button_clicked();
    void save_data_button_clicked();
    void cancel_button_clicked();

    // While a read runs, the read is stopped at once and the window closes without saving;
    // while a save runs the window stays open.
    void reject() override;

private:
    const ImportKind* selected_kind() const;
    void read_workbook(const ImportKind& kind, const QString& path);
    // Ends a read that 取消 or closing stopped: the window closes and nothing is saved.
    void close_after_stopped_read();
    void save_rows(const ImportKind& kind);

    // The kind of the rows in the list, fixed when they were read: the save writes them into
    // that kind's table whatever radio button is selected by then.
    const ImportKind* read_kind_ = nullptr;
    std::vector<int> sheet_rows_;  // the sheet row of each list row, for the messages
    std::vector<bool> cut_rows_;   // whether a cell of the list row was cut while reading
    enum class Work { none, reading, saving };
    Work work_ = Work::none;
    std::atomic_bool stop_read_ = false;  // set by 取消 or closing while a read runs
};

}  // namespace fixtally
