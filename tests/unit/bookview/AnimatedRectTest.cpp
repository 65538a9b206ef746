/*
 * Checks that an AnimatedRect registered with an AnimationDriver eases towards its targets as a
 * hand-moved clock advances, and wakes the driver once when it starts. It also checks that a
 * paused rect keeps its value and that a destroyed rect leaves nothing for the driver to step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engines/bookview/AnimatedRect.h"

namespace quillby::test {
namespace {

TEST(AnimatedRect, EasesToTheTargetAndWakesTheDriver)
{
    std::uint32_t now = 0;
    AnimationDriver driver;
    driver.SetClock([&] { return now; });
    int wakes = 0;
    driver.SetOnWake([&] { ++wakes; });
    AnimatedRect r;
    driver.Register(r);

    r.SetDuration(150);
    r.SetEasing(0);
    r.SetTargetY(1000);
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(driver.Tick());  // the first step yields the start value
    now = 74;
    driver.Tick();
    now = 80;
    driver.Tick();
    // The expected value follows 1 - 2^(-10 t / 150); at t = 75 that is 1 - 2^-5 of the 1000
    // distance.
    EXPECT_NEAR(r.CurrentY(), 1000 * (1 - std::pow(2.0, -5.0)), 1e-9);  // t = 75 ms
    now = 151;
    // Past the 150 ms duration, the step lands exactly on the target.
    EXPECT_TRUE(driver.Tick());
    EXPECT_EQ(r.CurrentY(), 1000);
    EXPECT_FALSE(driver.AnyRunning());

    // A target equal to the current value does not wake anything.
    r.SetTargetY(1000);
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(driver.Tick());

    // Duration 0 ends at the target.
    r.SetDuration(0);
    r.SetTargetX(5);
    driver.Tick();
    EXPECT_EQ(r.CurrentX(), 5);
}

TEST(AnimatedRect, PausedRectsKeepTheirValuesAndUnregisterOnDestruction)
{
    std::uint32_t now = 0;
    AnimationDriver driver;
    driver.SetClock([&] { return now; });
    {
        AnimatedRect r;
        driver.Register(r);
        r.SetTargetX(100);
        // Paused straight after the target is set, the rect still reads 0 after 100 ms.
        r.SetPaused(true);
        now = 100;
        driver.Tick();
        EXPECT_EQ(r.CurrentX(), 0);
        EXPECT_FALSE(driver.AnyRunning());
    }
    // The rect left scope above, so the driver has nothing left to step.
    EXPECT_FALSE(driver.Tick());
}

}  // namespace
}  // namespace quillby::test
