#include "maintenance/carried_tools.h"

#include "core/globals.h"
#include "core/window_openers.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/private_file.h"

#include <QApplication>
#include <QFile>

// The carried programs are compiled into a library of their own; pull them in by name.
static void init_carried_tools()
{
    Q_INIT_RESOURCE(carried_tools);
}

namespace fixtally {

namespace {

QString resource_of(CarriedTool tool)
{
    return tool == CarriedTool::notepad ? QStringLiteral(":/carried/notepad")
                                        : QStringLiteral(":/carried/calculator");
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file under the tool's name is the carried program and can be started: its bytes, and its
// owner's run bit (a file left without it by a power cut is written again).
bool stands_ready(const QString& path, const QByteArray& carried)
{
    return (QFile::permissions(path) & QFileDevice::ExeOwner) && file_bytes(path) == carried;
}

// Writes through a working file and a rename, so that a copy that is running is replaced
// rather than written into; the file has its run bits before it gets its name.
bool write_program(const QString& path, const QByteArray& bytes)
{
    return platform::took_effect(
        platform::replace_file(path, bytes, platform::FileKind::program));
}

}  // namespace

QString carried_tool_path(CarriedTool tool)
{
    return program_folder + (tool == CarriedTool::notepad ? QStringLiteral("notepad.exe")
                                                          : QStringLiteral("科学计算器.exe"));
}

QByteArray carried_tool_bytes(CarriedTool tool)
{
    init_carried_tools();
    return file_bytes(resource_of(tool));
}

void start_carried_tool(CarriedTool tool)
{
    const QString path = carried_tool_path(tool);
    const QByteArray carried = carried_tool_bytes(tool);
    QWidget* parent = QApplication::activeWindow();
    if (!stands_ready(path, carried)) {
        if (!write_program(path, carried)) {
            platform::message_box(parent, QStringLiteral("写出程序失败：") + path,
                                  QStringLiteral("提示..."), platform::MB_ICONERROR);
            return;
        }
    }
    if (!platform::start_program(path))
        platform::message_box(parent, QStringLiteral("启动程序失败：") + path,
                              QStringLiteral("提示..."), platform::MB_ICONERROR);
}

void main_menu_calculator_clicked()
{
    start_carried_tool(CarriedTool::calculator);
}

void main_menu_notepad_clicked()
{
    start_carried_tool(CarriedTool::notepad);
}

}  // namespace fixtally
