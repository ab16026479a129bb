/*
 * Helpers for print tests. print_preview_to_pdf returns a modal driver that checks a print preview
 * dialog, can copy what it shows into a PreviewRecord, and then prints through the dialog's own
 * printer into a PDF. pdf_pages turns such a PDF back into per-page text with the external
 * pdftotext tool.
 */
#include "support/print_fixture.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScreen>

namespace fixtally::test {

std::function<void(QDialog*)> print_preview_to_pdf(const QString& pdf_path, PreviewRecord* record)
{
    // pdf_path is captured by value so the driver can run after this call returns. record is a
    // bare pointer and must outlive the driver.
    return [pdf_path, record](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr)
            << "not a print preview: " << dialog->objectName().toStdString();
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        if (record) {
            record->pages = pages->pageCount();
            record->landscape = pages->orientation() == QPageLayout::Landscape;
            record->caption = preview->windowTitle();
            record->size = preview->size();
            record->available = preview->screen()->availableGeometry();
            record->fits_width = pages->zoomMode() == QPrintPreviewWidget::FitToWidth;
            record->zoom = pages->zoomFactor();
        }
        QPrinter* printer = preview->printer();
        // Switching the printer to PDF output before print() keeps any real printer out of the
        // test.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf_path);
        pages->print();
    };
}

QStringList pdf_pages(const QString& pdf_path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     pdf_path, QStringLiteral("-")});
    // A run that does not finish within 30 s or exits non-zero gives an empty list, the same
    // result as a PDF with no pages.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b", "". The empty
    // last piece is dropped below, leaving two pages.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

}  // namespace fixtally::test
