#pragma once
#include "maintenance/print_model.h"

#include <QString>

class QPainter;
class QPointF;
class QPrinter;
class QWidget;

namespace fixtally {

// The one way a PrintGrid is drawn: the print preview, the printer and the slip on screen all
// go through draw_grid_rows, so what the preview shows is what prints.

// Message when the program finds no printer to send a print to.
QString no_printer_message();
// Message when the printer (or the print file) does not take the job.
QString print_refused_message();

// Draws the rows [first_row, end_row) with their top left corner at `origin`, `unit` device
// pixels to a tenth of a millimetre. Returns the height drawn, in device pixels.
double draw_grid_rows(QPainter& painter, const PrintGrid& grid, int first_row, int end_row,
                      const QPointF& origin, double unit);

// Puts the grid's paper, orientation and margins on the printer.
void apply_page_setup(QPrinter& printer, const PageSetup& page);

// Prints every page of the grid on the printer's current paper and orientation (the user may
// have changed them in the preview): the fixed rows at the top of each page, the other rows
// split between pages, never inside a row. False when the printer refused the job.
bool render_grid(QPrinter& printer, const PrintGrid& grid);

// The number of pages render_grid makes on this printer.
int page_count(const QPrinter& printer, const PrintGrid& grid);

// Shows the print preview of the grid (modal, owned by `owner`), from which the user prints;
// a refused print is reported there.
void open_print_preview(QWidget* owner, const PrintGrid& grid, const QString& caption);

// Sends the grid to the default printer; no printer or a refused job is reported.
void print_on_default_printer(QWidget* owner, const PrintGrid& grid);

}  // namespace fixtally
