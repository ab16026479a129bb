#include "maintenance/print_model.h"
#include "maintenance/print_renderer.h"
#include "support/print_fixture.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace fixtally {
namespace {

// The ideographs that the CJK screen font draws with the very glyph of a radical (月 and ⽉,
// 户 and ⼾, 页 and ⻚ ...). A PDF names such a shared glyph by its first code point, the
// radical, so these are the characters whose printed text can come back wrong.
QString ideographs_sharing_a_radicals_glyph()
{
    const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    const auto glyph = [&font](char32_t code) {
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
        return glyphs.isEmpty() ? 0u : glyphs.front();
    };
    QSet<quint32> radical_glyphs;
    for (char32_t code = 0x2E80; code <= 0x2FDF; ++code)
        if (const quint32 index = glyph(code))
            radical_glyphs.insert(index);
    QString shared;
    for (char32_t code = 0x4E00; code <= 0x9FFF; ++code)
        if (radical_glyphs.contains(glyph(code)))
            shared += QString::fromUcs4(&code, 1);
    return shared;
}

QString without_spaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The printed text layer is the text printed: a page holding every ideograph that shares its
// glyph with a radical, the dates and words the lists print, reads back unchanged.
TEST(PrintedTextTest, EveryIdeographReadsBackAsItselfNotAsARadical)
{
    const QString shared = ideographs_sharing_a_radicals_glyph();
    for (const QString& known : {QStringLiteral("月"), QStringLiteral("户"), QStringLiteral("页"),
                                 QStringLiteral("日"), QStringLiteral("长")})
        ASSERT_TRUE(shared.contains(known)) << "the CJK font is not the one this test knows";

    QStringList lines = {QStringLiteral("2026年12月12日"), QStringLiteral("客户：王五"),
                         QStringLiteral("修缮小铺―配件库存记录表")};
    for (qsizetype at = 0; at < shared.size(); at += 20) lines << shared.mid(at, 20);

    PrintGrid grid;
    grid.resize(int(lines.size()), 1);
    grid.set_column_width(0, 1800);
    for (int row = 0; row < grid.row_count(); ++row) grid.set_text(row, 0, lines[row]);
    grid.set_bold({0, 0, 1, 1}, true);  // the titles print bold
    grid.page.a4_paper = true;
    grid.page.page_numbers = page_number_bottom_centre;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    apply_page_setup(printer, grid.page);
    ASSERT_TRUE(render_grid(printer, grid));

    const QStringList pages = test::pdf_pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString expected = lines.join(QString()) + QStringLiteral("第1页/共1页");
    const QString printed = without_spaces(pages[0]);
    EXPECT_EQ(printed.toStdString(), expected.toStdString());
    // Name the characters that came back as something else.
    QString wrong;
    for (const QChar c : expected)
        if (!printed.contains(c))
            wrong += c;
    EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
}

}  // namespace
}  // namespace fixtally
