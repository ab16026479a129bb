#pragma once
#include <QString>

namespace fixtally {

// The program entry: start-up, the login window, the message loop until no window is left.
int run_program(int argc, char** argv);

// Sets nobody signed in, finds the program folder anew and opens a new login window.
int startup_open_login();

// The folder with exactly one trailing "/" (a root keeps its single one).
QString with_trailing_separator(const QString& folder);

// Writes the skin data file "skinh.she" into the current directory.
void write_skin_files();

}  // namespace fixtally
