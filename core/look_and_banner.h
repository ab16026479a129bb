#pragma once
#include <QImage>
#include <QString>

class QLabel;

namespace fixtally {

// The link a click on the login banner opens; empty until known.
extern QString banner_link_url;

// Applies the configured look and starts the login banner's refresh in `picture_box`; returns
// at once, the pictures follow when they are ready.
void apply_style_and_banner(QLabel* picture_box);
// Opens the banner's link in the web browser, when there is one.
void banner_clicked();
// Makes `image` the picture of `picture_box`; a null image blanks it.
void show_banner_picture(QLabel* picture_box, const QImage& image);

}  // namespace fixtally
