#pragma once
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

namespace fixtally::test {

// What a print preview did when a test drove it: how many pages it showed, its orientation.
struct PreviewRecord {
    int pages = 0;
    bool landscape = false;
    QString caption;
    QSize size;       // the preview window as it opened
    QRect available;  // the free area of its screen
    bool fits_width = false;
    double zoom = 0;  // 1 is the page at its real size
};

// A modal driver for the print preview dialog: records what it shows, then presses its print
// as the user would, with the dialog's printer writing a PDF file at `pdf_path`.
std::function<void(QDialog*)> print_preview_to_pdf(const QString& pdf_path,
                                                   PreviewRecord* record = nullptr);

// The text of each page of a PDF file, exactly as pdftotext lays it out (empty when it cannot be
// read).
QStringList pdf_pages(const QString& pdf_path);

}  // namespace fixtally::test
