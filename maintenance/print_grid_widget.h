#pragma once
#include "maintenance/print_model.h"

#include <QWidget>

namespace fixtally {

// A print grid shown on screen (the repair slip window's grid), drawn by the print renderer and
// scaled to fit the widget, so the window shows what prints.
class PrintGridWidget : public QWidget {
    Q_OBJECT
public:
    explicit PrintGridWidget(QWidget* parent = nullptr);

    void set_grid(const PrintGrid& grid);
    const PrintGrid& grid() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrintGrid grid_;
};

}  // namespace fixtally
