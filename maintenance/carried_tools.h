#pragma once
#include <QByteArray>
#include <QString>

namespace fixtally {

// The text editor and the calculator that the program carries in its resources.
enum class CarriedTool { notepad, calculator };

// Where the tool lives: the program folder and its file name ("notepad.exe", "科学计算器.exe").
QString carried_tool_path(CarriedTool tool);
// The program's bytes as the build carried them.
QByteArray carried_tool_bytes(CarriedTool tool);
// Writes the tool beside the program when the file there is missing, differs from the carried
// bytes or lacks its run bit, then starts it without waiting. A failed write or start is
// reported.
void start_carried_tool(CarriedTool tool);

}  // namespace fixtally
