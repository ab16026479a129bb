/*
 * Reads the configured look from the settings and applies it, then starts the login banner's
 * refresh. It also puts a decoded banner picture into its label and opens the banner's link on a
 * click, only when that link is a web link.
 */
#include "core/look_and_banner.h"

#include "core/globals.h"
#include "core/login_banner.h"
#include "core/maker_hosts.h"
#include "core/settings.h"
#include "platform/process.h"
#include "platform/visual_style.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace fixtally {

QString banner_link_url;

namespace {

void apply_style(const QString& style)
{
    // An empty setting counts as "1", so a run with no saved style still gets the first look.
    if (style.isEmpty() || style == QStringLiteral("1"))
        platform::apply_visual_style(1);
    else if (style == QStringLiteral("2"))
        platform::apply_visual_style(2);
    else if (style == QStringLiteral("3"))
        platform::apply_visual_style(3);
    else if (style == QStringLiteral("4"))
        platform::apply_skin_file(QDir::current().filePath(QStringLiteral("skinh.she")));
    // Any other value leaves the look as it is.
}

}  // namespace

void show_banner_picture(QLabel* picture_box, const QImage& image)
{
    if (image.isNull())
        picture_box->clear();
    else
        picture_box->setPixmap(QPixmap::fromImage(image));
}

void apply_style_and_banner(QLabel* picture_box)
{
    ui_style = read_setting(QStringLiteral("style"));
    apply_style(ui_style);
    // The returned refresh is owned by the picture box, so it is not kept here.
    refresh_login_banner(picture_box);
}

void banner_clicked()
{
    // The link comes from the network: only a web page is opened.
    if (is_web_link(banner_link_url))
        platform::open_url(banner_link_url);
}

}  // namespace fixtally
