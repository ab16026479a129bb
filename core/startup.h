#pragma once
#include <QString>

class QWidget;

namespace fixtally {

// The program entry: start-up, the login window, the message loop until no window is left.
int run_program(int argc, char** argv);

// The run ends when the last login window or main window is gone, whatever other windows
// (message boxes, windows opened from the tray menu) come and go meanwhile.
void install_quit_rule();
// Counts `window` among the windows that keep the run going until it is destroyed.
void keep_running_while_open(QWidget* window);

// Sets nobody signed in, finds the program folder anew and opens a new login window.
int startup_open_login();

// The folder with exactly one trailing "/" (a root keeps its single one).
QString with_trailing_separator(const QString& folder);

// Writes the skin data file "skinh.she" into the current directory.
void write_skin_files();

// Lays out a program folder for a first start: "config.ini" with "ver", "FileName" and "year",
// "date/" with the first ledger, "img/", and "password.edb" with the administrator "admin"
// whose initial password is `admin_password`. What is already there is kept; an existing user
// store must open and hold an administrator. False with `error` set when the folder is not
// ready for a first sign-in.
bool prepare_program_folder(const QString& folder, const QString& admin_password, QString* error);

}  // namespace fixtally
