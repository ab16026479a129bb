// Renders every crystal control into two pictures: the bar in its seven schemes, and the other
// controls. They go to $FIXTALLY_DEMO_DIR when set (the docs/ pictures are made that way), else
// into a temporary folder.
#include "controls/crystal_painting.h"
#include "controls/crystal_progress_bar.h"
#include "controls/crystal_test_support.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

namespace fixtally::test {
namespace {

QString demo_folder(const QTemporaryDir& fallback)
{
    // An unset or empty variable falls back to the temporary folder. QTemporaryDir deletes it when
    // the test ends, so pictures there last only for the test.
    const QString chosen = qEnvironmentVariable("FIXTALLY_DEMO_DIR");
    return chosen.isEmpty() ? fallback.path() : chosen;
}

TEST(CrystalDemo, RendersTheBarInItsSevenSchemes)
{
    ctrlkit_module_init();
    QTemporaryDir temp;
    QWidget sheet;
    // Seven rows 30 pixels apart, plus a 10-pixel margin.
    sheet.resize(340, 7 * 30 + 10);
    sheet.setAutoFillBackground(true);
    for (int scheme = 1; scheme <= 7; ++scheme) {
        CrystalProgressBar object;
        QProgressBar* bar = object.crystal_bar_create(&sheet, 10, 10 + (scheme - 1) * 30, 320, 22);
        object.crystal_bar_set_range(0, 100);
        // Positions 14, 28 … 98 out of 0–100 give each scheme a different fill length.
        object.crystal_bar_set_pos(scheme * 14);
        object.crystal_bar_set_color_style(scheme);
        object.crystal_bar_set_text_style(5, QStringLiteral("程序升级中，请稍等，目前已完成： "));
        ASSERT_NE(bar, nullptr);
    }
    const QString file = demo_folder(temp) + QStringLiteral("/crystal_progress_bar.png");
    // grab renders the sheet without it being shown.
    ASSERT_TRUE(sheet.grab().save(file));
    EXPECT_FALSE(QImage(file).isNull());
}

TEST(CrystalDemo, RendersEachPaintedControl)
{
    ctrlkit_module_init();
    QTemporaryDir temp;
    QWidget sheet;
    sheet.resize(440, 260);
    sheet.setAutoFillBackground(true);

    // Each control is parented to the sheet, so the sheet deletes it.
    auto* normal = new QPushButton(QStringLiteral("添加"), &sheet);
    normal->setGeometry(10, 10, 90, 26);
    auto* pressed = new QPushButton(QStringLiteral("修改"), &sheet);
    pressed->setGeometry(110, 10, 90, 26);
    // Held down, this button shows the pressed face.
    pressed->setDown(true);
    auto* green = new QPushButton(QStringLiteral("退出"), &sheet);
    green->setGeometry(210, 10, 90, 26);
    auto* toggle = new QPushButton(QStringLiteral("记住密码"), &sheet);
    toggle->setCheckable(true);
    toggle->setGeometry(310, 10, 110, 26);
    auto* combo = new QComboBox(&sheet);
    combo->addItems({QStringLiteral("2012年4月"), QStringLiteral("全年")});
    combo->setGeometry(10, 50, 140, 24);
    auto* editable = new QComboBox(&sheet);
    editable->setEditable(true);
    editable->addItem(QStringLiteral("手机维修"));
    editable->setGeometry(160, 50, 140, 24);

    QStandardItemModel model;
    model.setHorizontalHeaderLabels(
        {QStringLiteral("维修单号"), QStringLiteral("维修项目"), QStringLiteral("实收金额")});
    model.appendRow({new QStandardItem(QStringLiteral("20120405001")),
                     new QStandardItem(QStringLiteral("更换屏幕")),
                     new QStandardItem(QStringLiteral("180"))});
    model.appendRow({new QStandardItem(QStringLiteral("20120405002")),
                     new QStandardItem(QStringLiteral("主板维修")),
                     new QStandardItem(QStringLiteral("95"))});
    auto* view = new QTreeView(&sheet);
    view->setRootIsDecorated(false);
    view->setModel(&model);
    view->setGeometry(10, 90, 420, 100);

    for (QWidget* w :
         std::initializer_list<QWidget*>{normal, pressed, toggle, combo, editable, view})
        ASSERT_TRUE(subclass_crystal_control(w, 0));
    // This one button takes scheme 4 instead of the default.
    ASSERT_TRUE(subclass_crystal_control(green, 4));

    // The tip is a top-level window, so sheet.grab() does not capture it: it is rendered on its
    // own and drawn into the picture below the view.
    QLabel tip(QStringLiteral("双击修改该记录\n删除请按删除按钮"), nullptr, Qt::ToolTip);
    tip.resize(150, 40);
    ASSERT_TRUE(subclass_crystal_control(&tip, 0));

    QImage picture = sheet.grab().toImage();
    {
        // The painter is closed by the end of this block, before the picture is saved.
        QPainter painter(&picture);
        painter.drawImage(10, 205, rendered(tip));
    }
    const QString file = demo_folder(temp) + QStringLiteral("/crystal_controls.png");
    ASSERT_TRUE(picture.save(file));
    EXPECT_FALSE(QImage(file).isNull());
}

}  // namespace
}  // namespace fixtally::test
