#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QProgressBar;
class QWidget;

namespace fixtally {

// Drives one QProgressBar and paints it as a glassy bar: a background and a fill in two gradient
// bands each, a one-pixel border, rounded corners and an optional text, in one of seven colour
// schemes. Every setting lives on the bar widget itself (its properties), so the object holds
// nothing but the bar; when the bar is destroyed every operation does nothing, the getters
// return 0 (the colour style 1, as for a bar without one), and a later attach or create works
// again.
//
// Call it on the GUI thread. A worker thread reaches it through queued signals: connect the
// worker's signal to a slot below (the object lives on the GUI thread, so the connection queues).
class CrystalProgressBar : public QObject {
    Q_OBJECT
public:
    explicit CrystalProgressBar(QObject* parent = nullptr);
    // Leaves the bar alone: it keeps its crystal painting.
    ~CrystalProgressBar() override;

    // A new object that drives the same bar.
    std::unique_ptr<CrystalProgressBar> crystal_bar_copy() const;

    // Creates a visible crystal bar at the given place in the parent, or returns the bar already
    // held (creating nothing). Returns nullptr without a parent.
    QProgressBar* crystal_bar_create(QWidget* parent, int left, int top, int width, int height);
    // Takes over an existing QProgressBar. False while a live bar is held, or when the widget is
    // not a QProgressBar; then nothing changes.
    bool crystal_bar_attach(QWidget* window);
    QProgressBar* crystal_bar_get_handle() const;
    bool crystal_bar_is_valid() const;

    int crystal_bar_get_color_style() const;  // 1 to 7

    // Only the values given change; no_redraw is accepted for callers that batch moves (Qt
    // repaints a moved widget later anyway).
    void crystal_bar_move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                          std::optional<int> height, bool no_redraw = false);
    int crystal_bar_get_width() const;
    int crystal_bar_get_height() const;
    void crystal_bar_get_size(int& width, int& height) const;
    void crystal_bar_show();
    void crystal_bar_hide();

    void crystal_bar_get_range(int& low, int& high) const;
    int crystal_bar_get_min() const;
    int crystal_bar_get_max() const;
    int crystal_bar_get_pos() const;

public slots:
    // Scheme 1 blue, 2 red, 3 purple, 4 green, 5 amber, 6 silver, 7 black; any other value is
    // kept as given and paints scheme 1. Repaints at once.
    void crystal_bar_set_color_style(int color_style);
    // 1 the text, 2 the position, 3 the percentage and "%", 4 the text and the position, 5 the
    // text and the percentage and "%"; any other style shows no text. Repaints at once.
    void crystal_bar_set_text_style(int text_style, const QString& text);
    // Each end is taken as a 16-bit value (0 to 65535); the step becomes 1.
    void crystal_bar_set_range(int low, int high);
    // Clamped into the range; repaints at once.
    void crystal_bar_set_pos(int position);
    void crystal_bar_set_step(int step);
    // Moves the position on by the step; past the high end it starts again from the low end.
    void crystal_bar_step_it();

private:
    QPointer<QProgressBar> window;
};

// The text that a text style shows for a position within low..high.
QString crystal_bar_text(int text_style, const QString& text, int position, int low, int high);

// Paints the bar over its whole rectangle.
void draw_crystal_bar(QPainter& painter, const QProgressBar& bar);

}  // namespace fixtally
