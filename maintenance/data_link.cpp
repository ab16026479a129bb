#include "core/main_window.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/message_box.h"

namespace fixtally {

// "数据链接...": lets go of the ledger and connects to it afresh, for when lists or writes go
// wrong. It has no window; the list is left as it is.
void main_menu_data_link_clicked()
{
    QWidget* parent = main_window();
    if (!ask_ok(parent, QStringLiteral("【警告】当程序运行出错或显示数据出错时才尝试使用。。"),
                QStringLiteral("数据链接询问..."), platform::MB_ICONWARNING))
        return;
    close_ledger_connection(2000);
    show_notice(parent, reconnect_ledger() ? QStringLiteral("链接数据成功！")
                                           : QStringLiteral("链接数据库失败！"));
}

}  // namespace fixtally
