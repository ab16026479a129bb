#include "maintenance/print_renderer.h"

#include "platform/message_box.h"
#include "platform/modal.h"

#include <QAction>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>

namespace fixtally {

namespace {

constexpr double tenths_per_inch = 254.0;
constexpr int cell_padding = 10;        // 1 mm between a cell's text and its side lines
constexpr double border_width = 2.0;    // 0.2 mm
constexpr int page_number_height = 35;  // text height of the page numbers

Qt::Alignment qt_alignment(CellAlignment alignment)
{
    const int place = std::clamp(alignment, 1, 9) - 1;
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    return vertical[place / 3] | horizontal[place % 3];
}

// The PDF engine names each embedded glyph by the first code point the font maps to it. Noto
// CJK draws 月 and the radical ⽉ (and 274 more pairs) with one glyph, so its PDFs read "⽉";
// WenQuanYi Micro Hei keeps the radicals apart, so a printed PDF's text is the text printed.
// Noto stays behind it for any character the first one lacks.
QFont print_font(int text_height, bool bold, double unit)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(std::max(1, qRound(text_height * unit)));
    font.setBold(bold);
    return font;
}

void draw_cell(QPainter& painter, const PrintCell& cell, const QRectF& rect, double unit)
{
    if (rect.height() <= 0 || rect.width() <= 0)
        return;
    if (!cell.text.isEmpty()) {
        painter.save();
        painter.setClipRect(rect);
        painter.setFont(print_font(cell.text_height, cell.bold, unit));
        const double padding = cell_padding * unit;
        painter.drawText(rect.adjusted(padding, 0, -padding, 0),
                         qt_alignment(cell.alignment) | Qt::TextSingleLine, cell.text);
        painter.restore();
    }
    if (cell.borders & border_left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (cell.borders & border_top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (cell.borders & border_right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (cell.borders & border_bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// The printer's geometry for the grid, in device pixels.
struct PageGeometry {
    QRectF paper;
    QRectF content;         // the paper less the margins
    double paper_unit = 1;  // device pixels per tenth of a millimetre on the paper
    double unit = 1;        // the same for the grid, after any shrinking
};

PageGeometry page_geometry(const QPrinter& printer, const PrintGrid& grid)
{
    const int resolution = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    PageGeometry geometry;
    geometry.paper = layout.fullRectPixels(resolution);
    geometry.content = geometry.paper.marginsRemoved(QMarginsF(layout.marginsPixels(resolution)));
    geometry.paper_unit = resolution / tenths_per_inch;
    geometry.unit = geometry.paper_unit;
    const double grid_width = grid.total_width() * geometry.unit;
    if (grid.page.shrink_to_paper_width && grid_width > geometry.content.width())
        geometry.unit *= geometry.content.width() / grid_width;
    return geometry;
}

void draw_page_number(QPainter& painter, const PrintGrid& grid, const PageGeometry& geometry,
                      int page, int pages)
{
    const PageNumberPlace place = grid.page.page_numbers;
    if (place == no_page_numbers)
        return;
    const bool top = place <= page_number_top_right;
    const QRectF band =
        top ? QRectF(geometry.content.left(), geometry.paper.top(), geometry.content.width(),
                     geometry.content.top() - geometry.paper.top())
            : QRectF(geometry.content.left(), geometry.content.bottom(), geometry.content.width(),
                     geometry.paper.bottom() - geometry.content.bottom());
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    painter.save();
    painter.setFont(print_font(page_number_height, false, geometry.paper_unit));
    painter.drawText(band, horizontal[(place - 1) % 3] | Qt::AlignVCenter,
                     QStringLiteral("第%1页/共%2页").arg(page).arg(pages));
    painter.restore();
}

// The preview opens large on the owner's screen with the page fitted to its width, so that a
// page can be read without zooming first (Qt's own default shows a whole page in a small
// window, too small to read).
void open_readable(QPrintPreviewDialog& preview)
{
    const QScreen* screen = preview.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    preview.resize(std::min(available.width() * 9 / 10, 1100), available.height() * 9 / 10);
    if (auto* fit_width = preview.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fit_width->trigger();
    else if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
        pages->fitToWidth();
}

}  // namespace

QString no_printer_message()
{
    return QStringLiteral("没有找到可用的打印机，请先安装打印机后再打印！");
}

QString print_refused_message()
{
    return QStringLiteral("打印机拒绝了打印任务，请检查打印机后重试！");
}

double draw_grid_rows(QPainter& painter, const PrintGrid& grid, int first_row, int end_row,
                      const QPointF& origin, double unit)
{
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, border_width * unit));
    painter.setPen(pen);
    double y = origin.y();
    for (int row = first_row; row < end_row; ++row) {
        double x = origin.x();
        const double height = grid.row_height(row) * unit;
        for (int column = 0; column < grid.column_count(); ++column) {
            const double width = grid.column_width(column) * unit;
            QRectF rect(x, y, width, height);
            x += width;
            if (const auto block = grid.merged_block(row, column)) {
                if (block->row != row || block->column != column)
                    continue;  // covered by the block's first cell
                double block_width = 0;
                for (int c = column; c < std::min(column + block->columns, grid.column_count());
                     ++c)
                    block_width += grid.column_width(c) * unit;
                double block_height = 0;
                for (int r = row; r < std::min(row + block->rows, grid.row_count()); ++r)
                    block_height += grid.row_height(r) * unit;
                rect.setSize({block_width, block_height});
            }
            draw_cell(painter, grid.cell(row, column), rect, unit);
        }
        y += height;
    }
    painter.restore();
    return y - origin.y();
}

void apply_page_setup(QPrinter& printer, const PageSetup& page)
{
    if (page.a4_paper)
        printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(
        QMarginsF(page.margin_left, page.margin_top, page.margin_right, page.margin_bottom) / 10.0,
        QPageLayout::Millimeter);
}

int page_count(const QPrinter& printer, const PrintGrid& grid)
{
    const PageGeometry geometry = page_geometry(printer, grid);
    return static_cast<int>(paginate(grid, geometry.content.height() / geometry.unit).size());
}

bool render_grid(QPrinter& printer, const PrintGrid& grid)
{
    // The margins are ours to keep: the painter starts at the paper's corner, so the page
    // numbers can go into the margin.
    printer.setFullPage(true);
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        return false;
    const PageGeometry geometry = page_geometry(printer, grid);
    const std::vector<PrintPage> pages = paginate(grid, geometry.content.height() / geometry.unit);
    const int fixed = std::min(grid.fixed_rows, grid.row_count());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (index > 0 && !printer.newPage())
            return false;
        QPointF origin = geometry.content.topLeft();
        origin.ry() += draw_grid_rows(painter, grid, 0, fixed, origin, geometry.unit);
        draw_grid_rows(painter, grid, pages[index].first_row, pages[index].end_row, origin,
                       geometry.unit);
        draw_page_number(painter, grid, geometry, static_cast<int>(index) + 1,
                         static_cast<int>(pages.size()));
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

void open_print_preview(QWidget* owner, const PrintGrid& grid, const QString& caption)
{
    QPrinter printer(QPrinter::HighResolution);
    apply_page_setup(printer, grid.page);
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("print_preview"));
    preview.setWindowTitle(caption);
    open_readable(preview);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&preview, &grid](QPrinter* target) {
                         if (!render_grid(*target, grid))
                             platform::message_box(&preview, print_refused_message(), {},
                                                   platform::MB_ICONERROR);
                     });
    platform::open_modal(&preview);
}

void print_on_default_printer(QWidget* owner, const PrintGrid& grid)
{
    const QPrinterInfo default_printer = QPrinterInfo::defaultPrinter();
    if (default_printer.isNull()) {
        platform::message_box(owner, no_printer_message(), {}, platform::MB_ICONERROR);
        return;
    }
    QPrinter printer(default_printer, QPrinter::HighResolution);
    apply_page_setup(printer, grid.page);
    if (!render_grid(printer, grid))
        platform::message_box(owner, print_refused_message(), {}, platform::MB_ICONERROR);
}

}  // namespace fixtally
