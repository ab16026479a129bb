#include "maintenance/home_page.h"

#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/message_box.h"
#include "platform/process.h"

#include <QApplication>
#include <QUrl>

namespace fixtally {

QString home_page_setting()
{
    return read_setting(QStringLiteral("HomePage")).trimmed();
}

void open_home_page(bool trailing_slash)
{
    QWidget* parent = QApplication::activeWindow();
    const QString address = home_page_setting();
    if (address.isEmpty()) {
        platform::message_box(parent, QStringLiteral("尚未设置官网地址（config.ini 的 HomePage）。"),
                              QStringLiteral("提示..."), platform::MB_ICONINFORMATION);
        return;
    }
    QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        platform::message_box(parent,
                              QStringLiteral("官网地址不是 http 或 https 网址，不能打开：") + address,
                              QStringLiteral("提示..."), platform::MB_ICONWARNING);
        return;
    }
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
