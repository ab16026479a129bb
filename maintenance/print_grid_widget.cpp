/*
 * Shows a PrintGrid in a widget through the same draw_grid_rows the printer uses, with one scale
 * chosen so the whole grid fits.
 */
#include "maintenance/print_grid_widget.h"

#include "maintenance/print_renderer.h"

#include <QPainter>
#include <algorithm>

namespace fixtally {

PrintGridWidget::PrintGridWidget(QWidget* parent) : QWidget(parent) {}

void PrintGridWidget::set_grid(const PrintGrid& grid)
{
    grid_ = grid;
    update();
}

const PrintGrid& PrintGridWidget::grid() const
{
    return grid_;
}

void PrintGridWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    int height = 0;
    for (int row = 0; row < grid_.row_count(); ++row)
        height += grid_.row_height(row);
    // An empty grid or one of zero height would divide by zero, so the widget stays white.
    if (grid_.total_width() <= 0 || height <= 0)
        return;
    // The smaller scale wins so both sides fit: a 600 by 400 widget with a grid 3000 wide and 1000
    // tall gives 0.2 and 0.4, so 0.2.
    const double unit = std::min(double(width()) / grid_.total_width(), double(this->height()) / height);
    draw_grid_rows(painter, grid_, 0, grid_.row_count(), QPointF(0, 0), unit);
}

}  // namespace fixtally
