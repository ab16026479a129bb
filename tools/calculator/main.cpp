// 科学计算器: the calculator that Fixtally carries and starts from its tools menu.
#include "calculator/calculator_engine.h"
#include "platform/qt_translations.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace {

// A keypad window over one CalculatorEngine: each button or key press calls one engine method,
// then copies display() into the read-only line edit.
class CalculatorWindow : public QWidget {
public:
    CalculatorWindow()
    {
        setWindowTitle(QStringLiteral("计算器"));
        auto* grid = new QGridLayout(this);
        display_ = new QLineEdit(this);
        // The object name lets the display be looked up by objectName.
        display_->setObjectName(QStringLiteral("display"));
        display_->setReadOnly(true);
        display_->setAlignment(Qt::AlignRight);
        // The display and every button take no focus, so key presses reach this window's
        // keyPressEvent instead of a child widget.
        display_->setFocusPolicy(Qt::NoFocus);
        QFont big = display_->font();
        big.setPointSize(big.pointSize() + 8);
        display_->setFont(big);
        grid->addWidget(display_, 0, 0, 1, 4);

        add_key(grid, QStringLiteral("C"), 1, 0, [this] { engine_.clear(); });
        add_key(grid, QStringLiteral("←"), 1, 1, [this] { engine_.backspace(); });
        add_key(grid, QStringLiteral("±"), 1, 2, [this] { engine_.negate(); });
        add_key(grid, QStringLiteral("÷"), 1, 3, [this] { engine_.operation(QLatin1Char('/')); });
        // Rows 2 to 4 hold 7-8-9, 4-5-6 and 1-2-3, with the operation keys in column 3. ops and
        // op_captions pair each engine symbol with its shown caption by row.
        const int digits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
        const QChar ops[3] = {QLatin1Char('*'), QLatin1Char('-'), QLatin1Char('+')};
        const QString op_captions[3] = {QStringLiteral("×"), QStringLiteral("−"),
                                        QStringLiteral("+")};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const int value = digits[row][column];
                add_key(grid, QString::number(value), row + 2, column,
                        [this, value] { engine_.digit(value); });
            }
            const QChar op = ops[row];
            add_key(grid, op_captions[row], row + 2, 3, [this, op] { engine_.operation(op); });
        }
        add_key(grid, QStringLiteral("0"), 5, 0, [this] { engine_.digit(0); });
        add_key(grid, QStringLiteral("."), 5, 1, [this] { engine_.point(); });
        // "=" spans two columns and fills row 5 after "0" and ".".
        add_key(
            grid, QStringLiteral("="), 5, 2, [this] { engine_.equals(); }, 2);
        show_display();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Digits are read from the key code and operators from the text.
        if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
            engine_.digit(event->key() - Qt::Key_0);
        else if (text == QStringLiteral("."))
            engine_.point();
        else if (text.size() == 1 && QStringLiteral("+-*/").contains(text))
            engine_.operation(text.at(0));
        else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                 text == QStringLiteral("="))
            engine_.equals();
        else if (event->key() == Qt::Key_Backspace)
            engine_.backspace();
        else if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete)
            engine_.clear();
        else
            return QWidget::keyPressEvent(event);
        show_display();
    }

private:
    void add_key(QGridLayout* grid, const QString& caption, int row, int column,
                 std::function<void()> action, int columns = 1)
    {
        auto* key = new QPushButton(caption, this);
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(52, 40);
        grid->addWidget(key, row, column, 1, columns);
        // The action is moved into the slot, and each click refreshes the display just as a key
        // press does.
        connect(key, &QPushButton::clicked, this, [this, action = std::move(action)] {
            action();
            show_display();
        });
    }

    void show_display() { display_->setText(engine_.display()); }

    CalculatorEngine engine_;
    QLineEdit* display_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::install_qt_chinese_texts(app);
    CalculatorWindow window;
    window.show();
    return app.exec();
}
