#pragma once
#include <QString>

class QLabel;

namespace fixtally {

// The link a click on the login banner opens; empty until known.
extern QString banner_link_url;

// Applies the configured look and shows the login banner in `picture_box`.
void apply_style_and_banner(QLabel* picture_box);
// Opens the banner's link in the web browser, when there is one.
void banner_clicked();
// Makes the bytes of `file` the picture of `picture_box`; a missing or empty file blanks it.
void show_banner_file(QLabel* picture_box, const QString& file);

}  // namespace fixtally
