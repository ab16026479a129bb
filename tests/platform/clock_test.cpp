#include "platform/clock.h"
#include "platform/test_script.h"
#include "support/ledger_files_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;
using fixtally::test::post_click;

namespace {

class WaitTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            install_test_script(&script);
        button.resize(80, 24);
        button.show();
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    }
    void TearDown() override { install_test_script(nullptr); }

    TestScript script;
    QPushButton button;
    int clicks = 0;
};

// During a fixed wait the window paints and its timers run, but a click is dropped for good:
// neither run inside the wait nor delivered once the wait is over.
TEST_P(WaitTest, AClickDuringTheWaitIsDroppedWhileOtherEventsStillRun)
{
    bool timer_ran = false;
    QTimer::singleShot(0, &button, [&] { timer_ran = true; });
    post_click(&button);

    wait_ms(30);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(timer_ran);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);

    // Outside a wait the same click works.
    post_click(&button);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, WaitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scripted" : "Real"; });

}  // namespace
