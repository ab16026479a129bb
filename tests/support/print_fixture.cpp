#include "support/print_fixture.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>

namespace fixtally::test {

std::function<void(QDialog*)> print_preview_to_pdf(const QString& pdf_path, PreviewRecord* record)
{
    return [pdf_path, record](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr) << "not a print preview: " << dialog->objectName().toStdString();
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        if (record) {
            record->pages = pages->pageCount();
            record->landscape = pages->orientation() == QPageLayout::Landscape;
            record->caption = preview->windowTitle();
        }
        QPrinter* printer = preview->printer();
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
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The CJK fonts share a glyph between a radical and its ideograph, and the PDF's text map
    // names the radical: the Kangxi radicals decompose to their ideographs, the few supplement
    // radicals of the texts the tests print are mapped here. Other characters (full-width
    // colons) stay as they are.
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QString ideograph = text[at].decomposition();
        if (text[at].unicode() >= 0x2F00 && text[at].unicode() <= 0x2FDF && ideograph.size() == 1)
            text[at] = ideograph[0];
    }
    text.replace(QChar(0x2ED3), QChar(0x957F));  // 长
    text.replace(QChar(0x2EDA), QChar(0x9875));  // 页
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

}  // namespace fixtally::test
