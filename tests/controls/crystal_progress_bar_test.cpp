/*
 * Drives CrystalProgressBar against real QProgressBar widgets and checks what it paints, pixel by
 * pixel, and how it keeps range, position, step, styles and geometry. Each fixture test builds one
 * parent widget and one object. attached_bar then makes a bar, attaches it, and sets the range
 * before the position. Rendered images are compared with the sample_of_scheme colours through the
 * support header's tolerance helpers. Later groups cover crystal_bar_text on its own, queued
 * updates from a worker thread, and the create and free cycle of the program-wide
 * update_progress_bar.
 */
#include "controls/crystal_progress_bar.h"
#include "controls/crystal_painting.h"
#include "controls/crystal_test_support.h"
#include "core/globals.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <ostream>
#include <thread>

namespace fixtally::test {
namespace {

// A few colours of each scheme, as the shop's bar shows them.
struct SchemeSample {
    QColor back2;
    QColor fill2;
    QColor border;
};

// Maps a painted scheme number to its sample colours. Any number other than 2 to 7 falls to the
// blue set, which is the scheme 1 that out-of-range styles are expected to paint.
SchemeSample sample_of_scheme(int scheme)
{
    switch (scheme) {
        case 2:
            return {QColor(226, 182, 182), QColor(203, 57, 57), QColor(204, 62, 62)};
        case 3:
            return {QColor(227, 185, 223), QColor(203, 57, 190), QColor(204, 62, 192)};
        case 4:
            return {QColor(182, 226, 186), QColor(57, 203, 70), QColor(62, 204, 74)};
        case 5:
            return {QColor(226, 215, 182), QColor(203, 166, 57), QColor(204, 168, 62)};
        case 6:
            return {QColor(208, 208, 208), QColor(143, 143, 143), QColor(145, 145, 145)};
        case 7:
            return {QColor(208, 208, 208), QColor(0, 0, 0), QColor(0, 0, 0)};
        default:
            return {QColor(201, 228, 237), QColor(60, 109, 237), QColor(26, 138, 214)};
    }
}

class CrystalBarTest : public ::testing::Test {
protected:
    // Initialises the control kit before any bar is attached in a test. The parent gets a fixed
    // size large enough for every bar made below.
    void SetUp() override
    {
        ctrlkit_module_init();
        parent.resize(400, 300);
    }

    // A bar of the given size attached to the object, range and position set.
    QProgressBar* attached_bar(int w, int h, int low, int high, int position)
    {
        // The bar is owned by parent, so the fixture frees it at the end. Tests that delete it
        // early exercise how the object copes with a vanished bar.
        auto* bar = new QProgressBar(&parent);
        bar->resize(w, h);
        EXPECT_TRUE(object.crystal_bar_attach(bar));
        // The range is set before the position, so the position is clamped against this range
        // rather than the range held before.
        object.crystal_bar_set_range(low, high);
        object.crystal_bar_set_pos(position);
        return bar;
    }

    // Declared before object, so object is destroyed first while its bar still exists.
    QWidget parent;
    CrystalProgressBar object;
};

// ---- painting ------------------------------------------------------------------------------

struct SchemeCase {
    const char* name;
    // Value passed to crystal_bar_set_color_style and expected back, unchanged, in the bar's
    // colour-style property.
    int stored_style;
    // Scheme that the getter reports and the painting uses. It differs from stored_style only for
    // out-of-range values.
    int painted_scheme;
};

// Names the case in failure output instead of dumping the struct's bytes.
void PrintTo(const SchemeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrystalBarSchemes : public CrystalBarTest,
                          public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(CrystalBarSchemes, PaintsFillBackgroundBorderAndRoundCornersInTheScheme)
{
    // A 200x20 bar at 50 of 0..100 fills columns 0 to 99. Column 99 is therefore the last fill
    // pixel and column 100 the first background one.
    QProgressBar* bar = attached_bar(200, 20, 0, 100, 50);
    object.crystal_bar_set_color_style(GetParam().stored_style);
    EXPECT_EQ(object.crystal_bar_get_color_style(), GetParam().painted_scheme);
    // The property keeps the raw value, so case -3 reads -3 here while the getter above reports 1.
    EXPECT_EQ(bar->property("Vireo_PBM_ColorStyle").toInt(), GetParam().stored_style);

    const SchemeSample colours = sample_of_scheme(GetParam().painted_scheme);
    // rendered leaves pixels outside the widget's mask transparent, which is what makes the corner
    // checks below possible.
    const QImage image = rendered(*bar);
    // Row 10 is the first row of the bottom band: fill colour 2 up to half the width.
    EXPECT_TRUE(colour_near(image, 5, 10, colours.fill2));
    EXPECT_TRUE(colour_near(image, 99, 10, colours.fill2));
    EXPECT_TRUE(colour_near(image, 100, 10, colours.back2));
    EXPECT_TRUE(colour_near(image, 150, 10, colours.back2));
    // Border samples use zero tolerance. They cover the top edge, the right edge, and the two
    // pixels just inside the rounded corners at (1,1) and (198,18).
    EXPECT_TRUE(colour_near(image, 150, 0, colours.border, 0));
    EXPECT_TRUE(colour_near(image, 199, 10, colours.border, 0));
    EXPECT_TRUE(colour_near(image, 1, 1, colours.border, 0));
    EXPECT_TRUE(colour_near(image, 198, 18, colours.border, 0));
    // Three pixels at the top-left and three at the bottom-right corner are cut away by the
    // rounding and must stay fully transparent.
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(199, 19),
                                QPoint(198, 19), QPoint(199, 18)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();

    // A grab ignores the rounding and shows the button-face colour outside the border.
    const QImage grabbed = bar->grab().toImage();
    EXPECT_TRUE(colour_near(grabbed, 0, 0, ctrlkit_face_color(), 0));
    EXPECT_TRUE(colour_near(grabbed, 199, 18, ctrlkit_face_color(), 0));
}

// The last three cases show 0, -3 and 8 all painting the blue scheme while the property keeps the
// value as given.
INSTANTIATE_TEST_SUITE_P(AllSchemes, CrystalBarSchemes,
                         ::testing::Values(SchemeCase{"blue", 1, 1}, SchemeCase{"red", 2, 2},
                                           SchemeCase{"purple", 3, 3}, SchemeCase{"green", 4, 4},
                                           SchemeCase{"amber", 5, 5}, SchemeCase{"silver", 6, 6},
                                           SchemeCase{"black", 7, 7},
                                           SchemeCase{"zero_is_blue", 0, 1},
                                           SchemeCase{"negative_is_blue", -3, 1},
                                           SchemeCase{"eight_is_blue", 8, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
    const char* name;
    int low, high, position;
    // Expected count of fill columns from the left. The cases follow 200 * (position - low) /
    // (high - low) with the fraction dropped, e.g. 200 * 1 / 3 = 66.
    int filled_columns;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrystalBarFill : public CrystalBarTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(CrystalBarFill, FillWidthFollowsThePositionWithinTheRange)
{
    const FillCase c = GetParam();
    QProgressBar* bar = attached_bar(200, 20, c.low, c.high, c.position);
    const QImage image = rendered(*bar);
    const SchemeSample blue = sample_of_scheme(1);
    // Column filled_columns - 1 is the last fill column, capped at 198 because column 199 is
    // border. The check is skipped below 2 because column 0 is border too.
    if (c.filled_columns >= 2) {
        EXPECT_TRUE(colour_near(image, std::min(c.filled_columns - 1, 198), 10, blue.fill2));
    }
    // Column filled_columns is the first background column, raised to 1 to stay off the border.
    // The check is skipped for a full bar, where no background column remains inside the border.
    if (c.filled_columns <= 198) {
        EXPECT_TRUE(colour_near(image, std::max(c.filled_columns, 1), 10, blue.back2));
    }
}

// With a zero-width range (10..10), the expected result is no fill at all rather than a full bar.
INSTANTIATE_TEST_SUITE_P(Positions, CrystalBarFill,
                         ::testing::Values(FillCase{"empty_at_low_end", 0, 100, 0, 0},
                                           FillCase{"full_at_high_end", 0, 100, 100, 200},
                                           FillCase{"half_of_50_to_150", 50, 150, 100, 100},
                                           FillCase{"third_drops_the_fraction", 0, 3, 1, 66},
                                           FillCase{"empty_range_fills_nothing", 10, 10, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrystalBarTest, OddHeightHasTheLargerBottomBand)
{
    // Height 21 splits into a 10-row top band (rows 0 to 9) and an 11-row bottom band (rows 10 to
    // 20). Position 0 leaves only background colours to sample.
    QProgressBar* bar = attached_bar(100, 21, 0, 100, 0);
    const QImage image = rendered(*bar);
    EXPECT_TRUE(colour_near(image, 50, 9, QColor(234, 248, 255)));      // end of the top band
    EXPECT_TRUE(colour_near(image, 50, 10, QColor(201, 228, 237)));     // start of the bottom band
    EXPECT_TRUE(colour_near(image, 50, 19, QColor(228, 242, 255), 5));  // nearly back 3
}

TEST_F(CrystalBarTest, VerticalBarFillsFromTheBottomWithGradientsAcross)
{
    // Attached as a 20x200 bar, then turned vertical and sized again, so the tall geometry is
    // certain when rendering.
    QProgressBar* bar = attached_bar(20, 200, 0, 100, 25);
    bar->setOrientation(Qt::Vertical);
    bar->resize(20, 200);
    const QImage image = rendered(*bar);
    const SchemeSample blue = sample_of_scheme(1);
    // 25 of 0..100 over 200 rows fills the bottom 50 rows, 150 to 199, so row 150 is fill and row
    // 149 is background.
    EXPECT_TRUE(colour_near(image, 10, 150, blue.fill2));
    EXPECT_TRUE(colour_near(image, 10, 198, blue.fill2));
    EXPECT_TRUE(colour_near(image, 10, 149, blue.back2));
    EXPECT_TRUE(colour_near(image, 10, 5, blue.back2));
    // The bands now run across the width, so sampling near the right edge finds the colour the
    // horizontal bar shows near its bottom.
    EXPECT_TRUE(
        colour_near(image, 18, 100, QColor(228, 242, 255), 5));  // nearly back 3 at the right
}

TEST_F(CrystalBarTest, TextIsDrawnCentredWithALightCopyAndOnlyForATextStyle)
{
    // Position 37 in a 200x24 bar. The inside rectangle is the area within the 2-pixel border,
    // where navy ink is looked for.
    QProgressBar* bar = attached_bar(200, 24, 0, 100, 37);
    const QRect inside(2, 2, 196, 20);
    const QColor navy(0, 0, 102);
    // No text style has been set yet, so no navy pixel is expected.
    EXPECT_TRUE(ink_box(rendered(*bar), navy, inside).isEmpty());

    object.crystal_bar_set_text_style(3, QString());
    // Style 3 draws the percentage, here 37%. Tolerance 80 widens the match around the navy ink,
    // and the box should centre near (99, 11), the middle of the inner area.
    const QRect ink = ink_box(rendered(*bar), navy, inside, 80);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 99, 3);
    EXPECT_NEAR(ink.center().y(), 11, 3);

    // Style 9 is not one of the text styles, so nothing is drawn even with a text given.
    object.crystal_bar_set_text_style(9, QStringLiteral("不显示"));
    EXPECT_TRUE(ink_box(rendered(*bar), navy, inside).isEmpty());
}

TEST_F(CrystalBarTest, TooLongTextStaysInsideTheBorder)
{
    // An 80-pixel bar at position 0 is all background inside, so any difference between the two
    // images comes from the text.
    QProgressBar* bar = attached_bar(80, 20, 0, 100, 0);
    const QImage plain = rendered(*bar);
    object.crystal_bar_set_text_style(1, QStringLiteral("程序升级中，请稍等，目前已完成："));
    const QImage with_text = rendered(*bar);
    EXPECT_NE(plain, with_text);
    // Columns 0, 1, 78 and 79 are the border on both sides. Identical pixels there on every row
    // show the long text is clipped before it reaches the border.
    for (int y = 0; y < 20; ++y)
        for (const int x : {0, 1, 78, 79})
            EXPECT_EQ(plain.pixel(x, y), with_text.pixel(x, y)) << x << "," << y;
}

// ---- text styles -----------------------------------------------------------------------------

struct TextCase {
    const char* name;
    int style;
    const char* text;
    int position, low, high;
    const char* shown;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// A plain parameterised test with no fixture: crystal_bar_text is called directly and needs no
// widget or object.
class CrystalBarText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CrystalBarText, ShowsTheTextOfItsStyle)
{
    const TextCase c = GetParam();
    EXPECT_EQ(crystal_bar_text(c.style, QString::fromUtf8(c.text), c.position, c.low, c.high),
              QString::fromUtf8(c.shown));
}

// Ends in a space, so style 5 appends the percentage right after it, as the expected strings show.
const char update_text[] = "程序升级中，请稍等，目前已完成： ";

// Style 1 shows the text and style 2 the raw position. Style 3 shows the floored percentage of
// position - low over high - low, so 999 of 1000 gives 99% and an empty range gives 0%. Style 4
// shows text then position, style 5 text then percentage, and any other style shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Styles, CrystalBarText,
    ::testing::Values(TextCase{"text_alone", 1, "下载中", 37, 0, 100, "下载中"},
                      TextCase{"text_alone_empty", 1, "", 37, 0, 100, ""},
                      TextCase{"position_at_0", 2, "x", 0, 0, 100, "0"},
                      TextCase{"position_at_37", 2, "x", 37, 0, 100, "37"},
                      TextCase{"position_is_raw_not_from_low", 2, "", 100, 50, 150, "100"},
                      TextCase{"percent_at_0", 3, "x", 0, 0, 100, "0%"},
                      TextCase{"percent_at_37", 3, "x", 37, 0, 100, "37%"},
                      TextCase{"percent_at_100", 3, "x", 100, 0, 100, "100%"},
                      TextCase{"percent_drops_the_fraction", 3, "", 999, 0, 1000, "99%"},
                      TextCase{"percent_from_the_low_end", 3, "", 100, 50, 150, "50%"},
                      TextCase{"percent_of_empty_range", 3, "", 10, 10, 10, "0%"},
                      TextCase{"text_and_position_at_0", 4, "第", 0, 0, 100, "第0"},
                      TextCase{"text_and_position_at_37", 4, "第", 37, 0, 100, "第37"},
                      TextCase{"text_and_position_at_100", 4, "第", 100, 0, 100, "第100"},
                      TextCase{"position_without_text", 4, "", 37, 0, 100, "37"},
                      TextCase{"update_text_at_0", 5, update_text, 0, 0, 100,
                               "程序升级中，请稍等，目前已完成： 0%"},
                      TextCase{"update_text_at_37", 5, update_text, 37, 0, 100,
                               "程序升级中，请稍等，目前已完成： 37%"},
                      TextCase{"update_text_at_100", 5, update_text, 100, 0, 100,
                               "程序升级中，请稍等，目前已完成： 100%"},
                      TextCase{"percent_without_text", 5, "", 37, 0, 100, "37%"},
                      TextCase{"style_0_shows_nothing", 0, "x", 37, 0, 100, ""},
                      TextCase{"style_6_shows_nothing", 6, "x", 37, 0, 100, ""},
                      TextCase{"negative_style_shows_nothing", -1, "x", 37, 0, 100, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- operations ------------------------------------------------------------------------------

TEST_F(CrystalBarTest, RangeTakesSixteenBitEndsAndKeepsThePositionInside)
{
    // Position 80 is set while the range is 0..100.
    attached_bar(200, 20, 0, 100, 80);
    object.crystal_bar_set_range(0, 70000);
    // The high end is kept to 16 bits: 70000 & 0xFFFF is 4464, so position 80 still fits.
    EXPECT_EQ(object.crystal_bar_get_max(), 70000 & 0xFFFF);
    object.crystal_bar_set_range(10, 50);
    int low = -1, high = -1;
    object.crystal_bar_get_range(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(object.crystal_bar_get_min(), 10);
    // The new range 10..50 pulls position 80 down to its high end.
    EXPECT_EQ(object.crystal_bar_get_pos(), 50);
}

TEST_F(CrystalBarTest, PositionIsClampedIntoTheRange)
{
    attached_bar(200, 20, 0, 100, 0);
    object.crystal_bar_set_pos(150);
    EXPECT_EQ(object.crystal_bar_get_pos(), 100);
    object.crystal_bar_set_pos(-5);
    EXPECT_EQ(object.crystal_bar_get_pos(), 0);
    object.crystal_bar_set_pos(42);
    EXPECT_EQ(object.crystal_bar_get_pos(), 42);
}

TEST_F(CrystalBarTest, StepMovesByOneAfterARangeAndWrapsPastTheHighEnd)
{
    // Before any step is set, the step is 1, so the first step goes from 0 to 1.
    attached_bar(200, 20, 0, 10, 0);
    object.crystal_bar_step_it();
    EXPECT_EQ(object.crystal_bar_get_pos(), 1);
    object.crystal_bar_set_step(4);
    object.crystal_bar_step_it();
    object.crystal_bar_step_it();
    // 1 + 4 + 4 = 9.
    EXPECT_EQ(object.crystal_bar_get_pos(), 9);
    object.crystal_bar_step_it();
    // 9 + 4 = 13 passes the high end of 10 and comes back as 3.
    EXPECT_EQ(object.crystal_bar_get_pos(), 3);
}

TEST_F(CrystalBarTest, SetPositionRepaintsAtOnce)
{
    QProgressBar* bar = attached_bar(200, 20, 0, 100, 0);
    // Shown, so the bar can receive paint events at all.
    parent.show();
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    // Flushes the paints caused by showing the parent, so the counter sees only what set_pos
    // causes.
    QApplication::processEvents();
    bar->installEventFilter(&counter);
    object.crystal_bar_set_pos(60);
    // No events are processed after set_pos, so at least one counted paint means it painted
    // synchronously rather than scheduling an update.
    EXPECT_GE(paints, 1);
    bar->removeEventFilter(&counter);
}

TEST_F(CrystalBarTest, CreateMakesOneVisibleBarAndThenReturnsIt)
{
    // A null parent yields no bar and leaves the object unbound.
    EXPECT_EQ(object.crystal_bar_create(nullptr, 0, 0, 100, 20), nullptr);
    EXPECT_FALSE(object.crystal_bar_is_valid());

    QProgressBar* bar = object.crystal_bar_create(&parent, 10, 20, 150, 22);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &parent);
    EXPECT_EQ(bar->geometry(), QRect(10, 20, 150, 22));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("水晶进度条"));
    EXPECT_FALSE(bar->isHidden());
    // A newly created bar starts in colour scheme 1.
    EXPECT_EQ(object.crystal_bar_get_color_style(), 1);
    EXPECT_EQ(object.crystal_bar_get_handle(), bar);

    // A second create hands back the bar already held instead of making another; the child count
    // confirms only one exists.
    EXPECT_EQ(object.crystal_bar_create(&parent, 0, 0, 10, 10), bar);
    EXPECT_EQ(parent.findChildren<QProgressBar*>().size(), 1);
}

TEST_F(CrystalBarTest, AttachTakesOnlyAProgressBarAndOnlyWhileNoneIsHeld)
{
    QPushButton button(&parent);
    QLabel label(&parent);
    // Widgets that are not progress bars, and null, are refused, and the refused button gets no
    // marking property.
    EXPECT_FALSE(object.crystal_bar_attach(&button));
    EXPECT_FALSE(object.crystal_bar_attach(&label));
    EXPECT_FALSE(object.crystal_bar_attach(nullptr));
    EXPECT_FALSE(object.crystal_bar_is_valid());
    EXPECT_FALSE(button.property("Vireo_ShuiJingProc").isValid());

    // first is on the heap so the test can delete it and make the held bar vanish.
    auto* first = new QProgressBar(&parent);
    QProgressBar second(&parent);
    ASSERT_TRUE(object.crystal_bar_attach(first));
    EXPECT_EQ(first->property("Vireo_ShuiJing_Type").toInt(), 1);
    // While first is held, attaching another bar is refused and the handle stays on first.
    EXPECT_FALSE(object.crystal_bar_attach(&second));
    EXPECT_EQ(object.crystal_bar_get_handle(), first);

    // Once the first bar is gone the object attaches afresh, as the update window needs.
    delete first;
    // Deleting the widget is enough for the object to see it as gone, with no detach call.
    EXPECT_FALSE(object.crystal_bar_is_valid());
    EXPECT_TRUE(object.crystal_bar_attach(&second));
    EXPECT_EQ(object.crystal_bar_get_handle(), &second);
}

TEST_F(CrystalBarTest, MoveChangesOnlyTheGivenValues)
{
    QProgressBar* bar = attached_bar(200, 20, 0, 100, 0);
    bar->move(10, 30);
    // std::nullopt keeps that value, so only the width changes, to 120.
    object.crystal_bar_move(std::nullopt, std::nullopt, 120, std::nullopt);
    EXPECT_EQ(bar->geometry(), QRect(10, 30, 120, 20));
    object.crystal_bar_move(std::nullopt, 55, std::nullopt, std::nullopt);
    EXPECT_EQ(bar->geometry(), QRect(10, 55, 120, 20));
    // With all four values given the whole geometry changes, and get_size then reads back width 3
    // and height 4.
    object.crystal_bar_move(1, 2, 3, 4, true);
    EXPECT_EQ(bar->geometry(), QRect(1, 2, 3, 4));
    int w = 0, h = 0;
    object.crystal_bar_get_size(w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 4);
    object.crystal_bar_hide();
    EXPECT_TRUE(bar->isHidden());
    object.crystal_bar_show();
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(CrystalBarTest, CopyDrivesTheSameBarAndDestroyingAnObjectLeavesTheBarCrystal)
{
    QProgressBar* bar = attached_bar(200, 20, 0, 100, 0);
    // The copy is a separate object bound to the same bar, so a position set through it reads back
    // through object.
    auto copy = object.crystal_bar_copy();
    copy->crystal_bar_set_pos(70);
    EXPECT_EQ(object.crystal_bar_get_pos(), 70);
    // Destroying the copy leaves object bound, and the bar still marked and painted in the blue
    // scheme.
    copy.reset();
    EXPECT_TRUE(object.crystal_bar_is_valid());
    EXPECT_TRUE(bar->property("Vireo_ShuiJingProc").isValid());
    EXPECT_TRUE(colour_near(rendered(*bar), 5, 10, sample_of_scheme(1).fill2));
}

TEST_F(CrystalBarTest, EveryOperationOnAGoneBarIsHarmless)
{
    // The bar is deleted right after setup, so every call below runs against a vanished bar.
    delete attached_bar(200, 20, 0, 100, 30);
    EXPECT_FALSE(object.crystal_bar_is_valid());
    EXPECT_EQ(object.crystal_bar_get_handle(), nullptr);
    object.crystal_bar_set_color_style(4);
    object.crystal_bar_set_text_style(5, QStringLiteral("x"));
    object.crystal_bar_set_range(0, 10);
    object.crystal_bar_set_pos(5);
    object.crystal_bar_set_step(2);
    object.crystal_bar_step_it();
    object.crystal_bar_move(1, 2, 3, 4);
    object.crystal_bar_show();
    object.crystal_bar_hide();
    int w = -1, h = -1, low = -1, high = -1;
    object.crystal_bar_get_size(w, h);
    object.crystal_bar_get_range(low, high);
    // The outputs start at -1, and the expected sum of 0 is met when the getters write zero into
    // each.
    EXPECT_EQ(w + h + low + high, 0);
    EXPECT_EQ(object.crystal_bar_get_pos(), 0);
    // No bar holds no style, and an absent style reads as scheme 1.
    EXPECT_EQ(object.crystal_bar_get_color_style(), 1);
}

TEST_F(CrystalBarTest, ColourStyleReadsOneWithoutABar)
{
    // Before any attach, the getter already reads 1.
    EXPECT_EQ(object.crystal_bar_get_color_style(), 1);  // never attached
    QProgressBar* bar = attached_bar(200, 20, 0, 100, 30);
    object.crystal_bar_set_color_style(5);
    EXPECT_EQ(object.crystal_bar_get_color_style(), 5);
    delete bar;
    // The stored 5 went with the deleted bar, so the getter falls back to 1.
    EXPECT_EQ(object.crystal_bar_get_color_style(), 1);
}

// ---- a worker thread -------------------------------------------------------------------------

TEST_F(CrystalBarTest, ValuesFromAWorkerArriveThroughQueuedSignalsOnTheGuiThread)
{
    QProgressBar* bar = attached_bar(200, 20, 0, 100, 0);
    ProgressFeeder feeder;
    // Default connections: the receiver lives in the GUI thread and the signals are emitted from
    // the worker, so each call is queued rather than run on the worker.
    QObject::connect(&feeder, &ProgressFeeder::position, &object,
                     &CrystalProgressBar::crystal_bar_set_pos);
    QObject::connect(&feeder, &ProgressFeeder::text, &object,
                     &CrystalProgressBar::crystal_bar_set_text_style);
    std::thread worker([&feeder] {
        emit feeder.text(5, QString::fromUtf8(update_text));
        // Three positions in order; only the last, 45, is expected once the queue drains.
        for (const int value : {10, 20, 45}) emit feeder.position(value);
    });
    worker.join();
    // join returns with the calls still only queued.
    EXPECT_EQ(object.crystal_bar_get_pos(), 0);  // nothing ran on the worker
    // Delivers the queued calls on this thread, in the order they were emitted.
    QApplication::processEvents();
    EXPECT_EQ(object.crystal_bar_get_pos(), 45);
    EXPECT_EQ(bar->property("Vireo_PBM_TxtStyle").toInt(), 5);
    EXPECT_EQ(bar->property("Vireo_PBM_TxtContent").toString(), QString::fromUtf8(update_text));
}

TEST_F(CrystalBarTest, QueuedValuesForABarClosedMeanwhileAreHarmless)
{
    // The bar is gone before the worker emits, so the queued set_pos finds no bar.
    delete attached_bar(200, 20, 0, 100, 0);
    ProgressFeeder feeder;
    QObject::connect(&feeder, &ProgressFeeder::position, &object,
                     &CrystalProgressBar::crystal_bar_set_pos);
    std::thread worker([&feeder] { emit feeder.position(50); });
    worker.join();
    QApplication::processEvents();
    EXPECT_FALSE(object.crystal_bar_is_valid());
}

// ---- the program-wide object -----------------------------------------------------------------

TEST(UpdateProgressBar, LivesFromCreationToTheCleanUpBoundToNoBar)
{
    // The global must start null. No other test in this file creates it.
    ASSERT_EQ(update_progress_bar, nullptr);
    create_update_progress_bar();
    ASSERT_NE(update_progress_bar, nullptr);
    CrystalProgressBar* made = update_progress_bar;
    EXPECT_FALSE(update_progress_bar->crystal_bar_is_valid());
    // A second create keeps the existing object.
    create_update_progress_bar();
    EXPECT_EQ(update_progress_bar, made);
    free_update_progress_bar();
    EXPECT_EQ(update_progress_bar, nullptr);
    // A second free on a null global does nothing.
    free_update_progress_bar();
    EXPECT_EQ(update_progress_bar, nullptr);
}

}  // namespace
}  // namespace fixtally::test
