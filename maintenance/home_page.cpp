/*
 * Reads the configured home page address and says so in a message box when it is empty or not an
 * http or https link. Otherwise it sets or drops the path's trailing slash and hands the address
 * to the platform opener. The tray menu uses the slashed form.
 */
#include "maintenance/home_page.h"

#include "core/maker_hosts.h"
#include "core/window_openers.h"
#include "platform/message_box.h"
#include "platform/process.h"

#include <QApplication>
#include <QUrl>

namespace fixtally {

void open_home_page(bool trailing_slash)
{
    QWidget* parent = QApplication::activeWindow();
    const QString address = home_page_address();
    if (address.isEmpty()) {
        platform::message_box(parent, QStringLiteral("尚未设置官网地址（config.ini 的 HomePage）。"),
                              QStringLiteral("提示..."), platform::MB_ICONINFORMATION);
        return;
    }
    if (!is_web_link(address)) {
        platform::message_box(parent,
                              QStringLiteral("官网地址不是 http 或 https 网址，不能打开：") + address,
                              QStringLiteral("提示..."), platform::MB_ICONWARNING);
        return;
    }
    QUrl url(address, QUrl::StrictMode);
    if (trailing_slash && url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    else if (!trailing_slash && url.path() == QStringLiteral("/"))
        url.setPath(QString());
    platform::open_url(url.toString());
}

void tray_menu_website_clicked()
{
    open_home_page(true);
}

}  // namespace fixtally
