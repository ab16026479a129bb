#pragma once
#include "platform/database.h"
#include "platform/report_list.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace Ui {
class MainWindow;
}

namespace fixtally {

// The frame of the program after sign-in. Other windows reach its units directly through
// `ui`, the ledger connection and the one shared recordset.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    std::unique_ptr<Ui::MainWindow> ui;
    platform::Connection 店铺数据库连接;
    platform::Recordset 店铺记录集;
    // Start folder of the shared file dialog (通用对话框_公用) of the Excel export and import.
    QString file_dialog_start_folder;

    // Shows tab page t: the only way a page changes (the module switch, the Excel import).
    void show_module_page(int module);
    QAction* toolbar_button(int place) const;
    // The list of module t (tab page t); nullptr for the chart module and unknown numbers.
    platform::ReportListView* module_list(
        int module) const;  // nullptr for the separators (even places)
    void set_status_part(int index, const QString& text);
    QString status_part(int index) const;
    QMenu* tray_menu() const;
    QSystemTrayIcon* tray_icon() const;
    // False when the creation ended the process (another main window is running).
    bool created() const;

    // The layout of the units for the current client size (the central widget is the client
    // area; the toolbar is docked along its top edge).
    void lay_out_units();

    // Border style 1: resizable frame; 2: fixed frame (the size is pinned while shown normal).
    int border_style() const;
    void set_border_style(int style);

    void tray_icon_activated(int reason);  // a QSystemTrayIcon::ActivationReason
    // Shows the window maximised with the resizable frame, also where no window manager is.
    void show_maximised();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void run_creation();
    void fill_status_bar_and_title();
    void select_start_module();
    void connect_handlers();
    // The menu entries whose windows are built later: connected here when they exist.
    void connect_menu_entries();
    void tray_button_clicked();
    void restore_from_tray();
    void keep_normal_size();
    void report_damaged_ledger();

    struct Private;
    std::unique_ptr<Private> d;
};

// The live main window, or nullptr when none is open.
MainWindow* main_window();
// Loads the main window without a modal loop: creation runs before it returns.
MainWindow* open_main_window();
// Change user: a new login window first, then the main window goes.
void main_menu_change_user_clicked();

}  // namespace fixtally
