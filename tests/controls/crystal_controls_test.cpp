/*
 * GoogleTest cases that attach crystal painting to Qt widgets with subclass_crystal_control, then
 * check pixels of the rendered images. They cover face, border and transparent corners, and where
 * the caption sits for normal, hot and pressed buttons. They also check that a colour style above
 * zero picks another scheme, which widget types are painted or only get round corners, the combo
 * box, tree header and list frames, and tooltip labels. Each test gets a freshly initialised
 * module and a 400×300 parent.
 */
#include "controls/crystal_controls.h"
#include "controls/crystal_painting.h"
#include "controls/crystal_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

namespace fixtally::test {
namespace {

// Default-scheme colours that the tests expect. A normal button face shows blue_fill2, while
// pressed or hot faces and combo bodies show blue_back2.
const QColor blue_back2(201, 228, 237);
const QColor blue_fill2(60, 109, 237);
const QColor blue_border(26, 138, 214);
const QColor blue_text(0, 0, 102);

class CrystalControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any subclassing in each test.
        ctrlkit_module_init();
        parent.resize(400, 300);
    }
    // Widgets in a test body are locals parented here. They are destroyed before the fixture, so
    // they detach from it first.
    QWidget parent;
};

TEST_F(CrystalControlsTest, PushButtonFaceIsStrongWhenNormalAndPaleWithShiftedCaptionWhenPressed)
{
    QPushButton button(QStringLiteral("确定"), &parent);
    button.resize(80, 24);
    // Colour style 0 keeps the default scheme. The type property marks a push button as 2.
    ASSERT_TRUE(subclass_crystal_control(&button, 0));
    EXPECT_EQ(button.property("Vireo_ShuiJing_Type").toInt(), 2);

    const QImage normal = rendered(button);
    EXPECT_EQ(crystal_button_draw_state(button), 0);
    EXPECT_TRUE(colour_near(normal, 2, 12, blue_fill2));
    // (40,0) on the top edge and (1,1) just inside a corner are border, while the corner pixels
    // themselves are transparent, which shows the corners are cut round.
    EXPECT_TRUE(colour_near(normal, 40, 0, blue_border, 0));
    EXPECT_TRUE(colour_near(normal, 1, 1, blue_border, 0));
    EXPECT_EQ(normal.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(normal.pixelColor(79, 23).alpha(), 0);

    button.setDown(true);
    EXPECT_EQ(crystal_button_draw_state(button), 2);
    const QImage pressed = rendered(button);
    EXPECT_TRUE(colour_near(pressed, 2, 12, blue_back2));
    // The box skips the 2-pixel frame. The caption ink centres near x=39 of the 80-pixel button,
    // and pressing moves it by exactly (1,1).
    const QRect inside(2, 2, 76, 20);
    const QRect normal_ink = ink_box(normal, blue_text, inside);
    ASSERT_FALSE(normal_ink.isEmpty());
    EXPECT_NEAR(normal_ink.center().x(), 39, 3);
    EXPECT_EQ(ink_box(pressed, blue_text, inside), normal_ink.translated(1, 1));

    // Hot (the mouse over it): the pale face with the caption in its normal place.
    button.setDown(false);
    // Setting WA_UnderMouse directly gives the hot state without a real mouse.
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(crystal_button_draw_state(button), 1);
    const QImage hot = rendered(button);
    EXPECT_TRUE(colour_near(hot, 2, 12, blue_back2));
    EXPECT_EQ(ink_box(hot, blue_text, inside), normal_ink);
}

TEST_F(CrystalControlsTest, FocusAloneLeavesTheButtonNormalAndOnlyTheMouseMakesItHot)
{
    QPushButton button(QStringLiteral("确定"), &parent);
    button.setGeometry(10, 10, 80, 24);
    QPushButton elsewhere(QStringLiteral("取消"), &parent);
    elsewhere.setGeometry(200, 200, 80, 24);
    ASSERT_TRUE(subclass_crystal_control(&button, 0));
    parent.show();
    parent.activateWindow();
    // The window must be active before setFocus can give the button focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    button.setFocus();
    ASSERT_TRUE(button.hasFocus());
    // Starting with the mouse over the other button keeps WA_UnderMouse off.
    QTest::mouseMove(&elsewhere);

    // Focused, the mouse elsewhere: the normal face.
    EXPECT_EQ(crystal_button_draw_state(button), 0);
    EXPECT_TRUE(colour_near(rendered(button), 2, 12, blue_fill2));

    QTest::mouseMove(&button);
    EXPECT_EQ(crystal_button_draw_state(button), 1);
    EXPECT_TRUE(colour_near(rendered(button), 2, 12, blue_back2));

    // The mouse leaves: normal again, though the button keeps the focus.
    QTest::mouseMove(&elsewhere);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(crystal_button_draw_state(button), 0);
    EXPECT_TRUE(colour_near(rendered(button), 2, 12, blue_fill2));
}

TEST_F(CrystalControlsTest, ColourStyleAboveZeroPicksTheScheme)
{
    QPushButton button(QStringLiteral("保存"), &parent);
    button.resize(80, 24);
    ASSERT_TRUE(subclass_crystal_control(&button, 4));
    // Scheme 4's face colour at the same face pixel.
    EXPECT_TRUE(colour_near(rendered(button), 2, 12, QColor(57, 203, 70)));
    // Subclassing again keeps the one painter and takes the new style.
    ASSERT_TRUE(subclass_crystal_control(&button, 2));
    // Exactly one direct child means a second subclass reuses the painter instead of adding
    // another.
    EXPECT_EQ(button.findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(colour_near(rendered(button), 2, 12, QColor(203, 57, 57)));
    // Passing 0 to a subclassed control keeps the earlier style: the stored style stays 2.
    ASSERT_TRUE(subclass_crystal_control(&button, 0));
    EXPECT_EQ(button.property("Vireo_PBM_ColorStyle").toInt(), 2);
}

TEST_F(CrystalControlsTest, OnlyPushLikeButtonsArePaintedButEveryButtonGetsRoundCorners)
{
    QPushButton toggle(QStringLiteral("切换"), &parent);
    toggle.setCheckable(true);
    QCheckBox check(QStringLiteral("记住"), &parent);
    QRadioButton radio(QStringLiteral("男"), &parent);
    QGroupBox group(QStringLiteral("分组"), &parent);
    QLabel label(QStringLiteral("标签"), &parent);
    for (QWidget* w : std::initializer_list<QWidget*>{&toggle, &check, &radio, &group, &label})
        w->resize(60, 20);

    // A checkable push button still counts as push-like and is painted.
    EXPECT_TRUE(subclass_crystal_control(&toggle, 0));
    for (QWidget* w : std::initializer_list<QWidget*>{&check, &radio, &group}) {
        EXPECT_FALSE(subclass_crystal_control(w, 0));
        EXPECT_FALSE(w->mask().isEmpty());
        // A non-empty mask without (0,0) means round corners only, and the missing property shows
        // no painter was attached.
        EXPECT_FALSE(w->mask().contains(QPoint(0, 0)));
        EXPECT_FALSE(w->property("Vireo_ShuiJingProc").isValid());
    }
    EXPECT_FALSE(subclass_crystal_control(&label, 0));
    // A label gets no mask at all.
    EXPECT_TRUE(label.mask().isEmpty());
    // A null widget is refused.
    EXPECT_FALSE(subclass_crystal_control(nullptr, 0));
}

TEST_F(CrystalControlsTest, ComboBoxShowsBodyDropButtonFrameAndTheSelectedText)
{
    QComboBox combo(&parent);
    combo.addItems({QStringLiteral("维修员"), QStringLiteral("入库员")});
    combo.resize(120, 24);
    combo.setCurrentIndex(1);
    ASSERT_TRUE(subclass_crystal_control(&combo, 0));
    const QImage image = rendered(combo);
    // The body is pale at x=3 and the drop button is strong near the right edge. Border at (0,0)
    // shows the combo's corner is not cut, unlike a button's.
    EXPECT_TRUE(colour_near(image, 3, 12, blue_back2));
    EXPECT_TRUE(colour_near(image, 117, 12, blue_fill2));
    EXPECT_TRUE(colour_near(image, 0, 0, blue_border, 0));  // framed, no rounded corner
    EXPECT_TRUE(colour_near(image, 60, 23, blue_border, 0));
    // The 98-pixel text area stops before the drop button; the arrow's ink is looked for at x
    // 103–116.
    const QRect text_area(2, 2, 98, 20);
    const QRect ink = ink_box(image, blue_text, text_area);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.left(), 6);                                                  // left-aligned
    EXPECT_FALSE(ink_box(image, blue_text, QRect(103, 2, 14, 20)).isEmpty());  // the arrow

    // With no current item, no text is drawn.
    combo.setCurrentIndex(-1);
    EXPECT_TRUE(ink_box(rendered(combo), blue_text, text_area).isEmpty());
}

class CrystalListTest : public CrystalControlsTest {
protected:
    void SetUp() override
    {
        CrystalControlsTest::SetUp();
        model.setHorizontalHeaderLabels({QStringLiteral("配件名称"), QStringLiteral("数量")});
        model.appendRow(
            {new QStandardItem(QStringLiteral("屏幕")), new QStandardItem(QStringLiteral("3"))});
        view.setParent(&parent);
        view.setModel(&model);
        view.resize(300, 120);
        view.header()->resizeSection(0, 100);
        view.header()->resizeSection(1, 80);
        // Without stretching, the sections stay 100 and 80 pixels wide, so x 180–299 of the
        // 300-pixel view is header past the last item.
        view.header()->setStretchLastSection(false);
        parent.show();  // lays the header out over the view's width
        QApplication::processEvents();
    }
    QStandardItemModel model;
    QTreeView view;
};

TEST_F(CrystalListTest, HeaderPaintsFaceItemTextSeparatorsAndBottomLineInTheViewsScheme)
{
    // The style is given to the view, and the header gets its own painter but no style property:
    // it follows the view's scheme.
    ASSERT_TRUE(subclass_crystal_control(&view, 2));
    QHeaderView* header = view.header();
    EXPECT_TRUE(header->property("Vireo_ShuiJingProc").isValid());
    EXPECT_FALSE(header->property("Vireo_PBM_ColorStyle").isValid());
    const QImage image = rendered(*header);
    const int h = image.height();
    ASSERT_GE(h, 10);
    // Scheme 2's header colours.
    const QColor fill0(249, 205, 205), fill2(203, 57, 57), border(204, 62, 62), text(251, 3, 4);
    EXPECT_TRUE(colour_near(image, 60, h / 2, fill2));
    EXPECT_TRUE(colour_near(image, 250, h / 2, fill2));  // past the last item, the face alone
    // Sections span x 0–99 and 100–179, so 99 and 179 are separators, x=100 starts the next item's
    // face, and row h-1 is the bottom line.
    EXPECT_TRUE(colour_near(image, 99, 3, border, 0));
    EXPECT_TRUE(colour_near(image, 100, 3, fill0, 0));
    EXPECT_TRUE(colour_near(image, 179, 3, border, 0));
    EXPECT_TRUE(colour_near(image, 250, h - 1, border, 0));
    const QRect first_ink = ink_box(image, text, QRect(0, 0, 99, h - 1));
    ASSERT_FALSE(first_ink.isEmpty());
    // The first caption starts 5–7 pixels in and at least 2 from the top.
    EXPECT_GE(first_ink.left(), 5);
    EXPECT_LE(first_ink.left(), 7);
    EXPECT_GE(first_ink.top(), 2);
    EXPECT_FALSE(ink_box(image, text, QRect(101, 0, 78, h - 1)).isEmpty());
}

TEST_F(CrystalListTest, ListViewGetsATwoPixelFrameAroundItsOwnPainting)
{
    ASSERT_TRUE(subclass_crystal_control(&view, 0));
    // A tree view is marked as type 5.
    EXPECT_EQ(view.property("Vireo_ShuiJing_Type").toInt(), 5);
    const QImage image = rendered(view);
    // The outer pixel is border and the next is light, a two-pixel frame. At (2,100) the view's
    // own base colour still shows. 118 is the second-last row of the 120-pixel view.
    EXPECT_TRUE(colour_near(image, 0, 80, blue_border, 0));
    EXPECT_TRUE(colour_near(image, 1, 80, QColor(251, 250, 255), 0));
    EXPECT_TRUE(colour_near(image, 299, 80, blue_border, 0));
    EXPECT_TRUE(colour_near(image, 150, 118, QColor(251, 250, 255), 0));
    EXPECT_TRUE(colour_near(image, 2, 100, view.palette().color(QPalette::Base), 0));
}

TEST_F(CrystalControlsTest, ListViewWithoutHeaderGetsOnlyItsFrame)
{
    // A view without a header is still framed.
    QListView list(&parent);
    list.resize(100, 80);
    ASSERT_TRUE(subclass_crystal_control(&list, 0));
    const QImage image = rendered(list);
    EXPECT_TRUE(colour_near(image, 0, 40, blue_border, 0));
    EXPECT_TRUE(colour_near(image, 1, 40, QColor(251, 250, 255), 0));
}

TEST_F(CrystalControlsTest, TooltipShowsFaceFrameAndCentredLines)
{
    // Only a label with the Qt::ToolTip flag is painted as a tip. The plain label below is
    // refused.
    QLabel tip(QStringLiteral("第一行\n第二行长一些"), nullptr, Qt::ToolTip);
    tip.resize(120, 44);
    QLabel plain_label(QStringLiteral("不是提示"), &parent);
    EXPECT_FALSE(subclass_crystal_control(&plain_label, 0));
    ASSERT_TRUE(subclass_crystal_control(&tip, 0));
    EXPECT_EQ(tip.property("Vireo_ShuiJing_Type").toInt(), 4);
    const QImage image = rendered(tip);
    EXPECT_TRUE(colour_near(image, 3, 22, blue_back2));
    EXPECT_TRUE(colour_near(image, 60, 0, blue_border, 0));
    EXPECT_TRUE(colour_near(image, 0, 0, blue_border, 0));
    const QRect ink = ink_box(image, blue_text, QRect(1, 1, 118, 42));
    ASSERT_FALSE(ink.isEmpty());
    // More than 16 pixels of ink height means both lines were drawn; the centre near 60 of 120
    // means they are centred.
    EXPECT_GT(ink.height(), 16);  // two lines
    EXPECT_NEAR(ink.center().x(), 60, 3);
    EXPECT_LE(ink.top(), 6);  // the lines start at the top
}

TEST_F(CrystalControlsTest, QtsOwnTooltipWindowCanBeAttached)
{
    parent.show();
    // Qt's tooltip is found by its object name among the visible top-level widgets, then painted
    // with style 3.
    QToolTip::showText(parent.mapToGlobal(QPoint(20, 20)), QStringLiteral("双击修改"), &parent);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(subclass_crystal_control(tip, 3));
    EXPECT_TRUE(colour_near(rendered(*tip), 2, tip->height() / 2, QColor(227, 185, 223)));
    // Hiding the tip keeps it out of later tests.
    QToolTip::hideText();
}

}  // namespace
}  // namespace fixtally::test
