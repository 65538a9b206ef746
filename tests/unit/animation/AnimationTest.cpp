#include <cmath>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "engines/animation/TAnimateThread.h"
#include "engines/animation/TAnimationProperty.h"
#include "tests/support/TestEnvironment.h"

using namespace quillby;

namespace {

class FakeClock : public IAnimationClock {
public:
    std::uint32_t NowMs() const override { return now; }
    std::uint32_t now = 1000;
};

}  // namespace

TEST(AnimationProperty, ExpoOutIsAt96875PerMilleHalfWay)
{
    FakeClock clock;
    TAnimationProperty p(clock);
    p.SetDuration(150);
    p.SetEasing(kEaseExpoOut);
    p.SetTargetX(1000);
    EXPECT_TRUE(p.Running);
    EXPECT_TRUE(p.Advance());
    EXPECT_EQ(p.X(), 0);  // the first evaluation yields the start value
    clock.now += 74;
    p.Advance();  // computed for t = 1
    EXPECT_DOUBLE_EQ(p.X(), 1000 * (1 - std::pow(2.0, -10.0 / 150)));
    clock.now += 6;
    p.Advance();  // computed for the previous evaluation + 1 ms: t = 75
    EXPECT_DOUBLE_EQ(p.X(), 968.75);
    clock.now = 1000 + 151;
    p.Advance();
    EXPECT_EQ(p.X(), 1000);
    EXPECT_FALSE(p.Running);
    EXPECT_FALSE(p.Advance());
}

TEST(AnimationProperty, LinearLagsOneEvaluationAndEndsExactly)
{
    FakeClock clock;
    TAnimationProperty p(clock);
    p.SetDuration(150);
    p.SetTargetY(300);  // linear after creation
    double previousElapsed = -1;
    for (int elapsed = 0; elapsed <= 150; elapsed += 10) {
        clock.now = 1000 + static_cast<std::uint32_t>(elapsed);
        p.Advance();
        const double expected = previousElapsed < 0 ? 0 : 300 * (previousElapsed + 1) / 150;
        EXPECT_DOUBLE_EQ(p.Y(), expected) << elapsed;
        previousElapsed = elapsed;
    }
    clock.now = 1000 + 151;
    p.Advance();
    EXPECT_EQ(p.Y(), 300);
}

TEST(AnimationProperty, QuarticInOutIsHalfWayAtHalfTime)
{
    FakeClock clock;
    TAnimationProperty p(clock);
    p.SetDuration(150);
    p.SetEasing(kEaseQuartInOut);
    p.SetTargetWidth(800);
    p.Advance();
    clock.now += 74;
    p.Advance();
    clock.now += 1;
    p.Advance();  // t = 75
    EXPECT_DOUBLE_EQ(p.Width(), 400);
    clock.now += 76;
    p.Advance();
    EXPECT_EQ(p.Width(), 800);
}

TEST(AnimationProperty, DurationZeroJumpsToTheTarget)
{
    for (const std::uint8_t easing : {kEaseExpoOut, kEaseQuartInOut, kEaseLinear}) {
        FakeClock clock;
        TAnimationProperty p(clock);
        p.SetDuration(0);
        p.SetEasing(easing);
        p.SetTargetX(10);
        p.SetTargetHeight(-20);
        EXPECT_TRUE(p.Advance());
        EXPECT_EQ(p.X(), 10) << int(easing);
        EXPECT_EQ(p.Height(), -20) << int(easing);
        EXPECT_FALSE(p.Running);
    }
}

TEST(AnimationProperty, TargetEqualToCurrentChangesNothing)
{
    FakeClock clock;
    TAnimationProperty p(clock);
    p.SetCurrentX(5);
    p.SetTargetX(5);
    EXPECT_FALSE(p.Advance());
    EXPECT_FALSE(p.Running);
    EXPECT_EQ(p.X(), 5);
}

TEST(AnimationProperty, LaterChannelSeesTheStepJustStored)
{
    FakeClock clock;
    TAnimationProperty p(clock);
    p.SetDuration(100);
    p.SetTargetX(100);
    p.SetTargetY(100);
    p.Advance();
    EXPECT_EQ(p.X(), 0);
    EXPECT_DOUBLE_EQ(p.Y(), 1);  // t = elapsed 0 + 1 stored by x
    p.JumpToTargets();
    EXPECT_EQ(p.X(), 100);
    EXPECT_EQ(p.Y(), 100);
}

TEST(AnimationProperty, ClockStartedAheadOfTheStepsKeepsDistanceCurveAndDuration)
{
    FakeClock clock;
    const auto slide = [&clock](TAnimationProperty& p) {
        p.SetDuration(150);
        p.SetEasing(kEaseExpoOut);
        p.SetTargetY(-15);
    };
    TAnimationProperty early(clock), late(clock);
    slide(early);
    slide(late);
    early.StartClockNow();
    // The first step comes 60 ms on: the early clock has the curve there, the late one starts.
    clock.now += 60;
    early.Advance();
    late.Advance();
    EXPECT_DOUBLE_EQ(early.Y(), -15 * (1 - std::pow(2.0, -10 * 60.0 / 150)));
    EXPECT_EQ(late.Y(), 0);
    // Steps after it follow the clock, and the animation ends when its duration is over.
    for (const int elapsed : {61, 100, 150}) {
        clock.now = 1000 + static_cast<std::uint32_t>(elapsed);
        early.Advance();
        EXPECT_DOUBLE_EQ(early.Y(), -15 * (1 - std::pow(2.0, -10 * elapsed / 150.0))) << elapsed;
        EXPECT_TRUE(early.Running);
    }
    clock.now = 1151;
    early.Advance();
    EXPECT_EQ(early.Y(), -15);
    EXPECT_FALSE(early.Running);

    // A new target times its animation from its first step again, lagging one step.
    early.SetTargetY(0);
    clock.now += 60;
    early.Advance();
    EXPECT_EQ(early.Y(), -15);
    clock.now += 10;
    early.Advance();
    EXPECT_DOUBLE_EQ(early.Y(), -15 + 15 * (1 - std::pow(2.0, -10.0 / 150)));
}

TEST(AnimateDriver, PausedPropertyWaitsAndItsPausedTimeCounts)
{
    FakeClock clock;
    TAnimateThread driver;
    TAnimationProperty moving(clock), paused(clock);
    driver.Register(&moving);
    driver.Register(&paused);
    int calls = 0;
    bool lastChanged = false;
    driver.SetOnChange([&](TAnimateThread&, bool changed) {
        ++calls;
        lastChanged = changed;
    });
    for (TAnimationProperty* p : {&moving, &paused}) {
        p->SetDuration(150);
        p->SetTargetX(150);
    }
    driver.Tick();  // both start at tick 1000
    paused.SetPaused(true);
    clock.now += 50;
    driver.Tick();
    EXPECT_GT(moving.X(), 0);
    EXPECT_EQ(paused.X(), 0);
    clock.now += 150;
    paused.SetPaused(false);
    driver.Tick();
    EXPECT_EQ(paused.X(), 150);  // 200 ms since its start: over
    EXPECT_EQ(moving.X(), 150);
    EXPECT_TRUE(lastChanged);
    driver.Tick();
    EXPECT_FALSE(lastChanged);  // the owner hears about every tick
    EXPECT_EQ(calls, 4);
}

TEST(AnimateDriver, AnAnimationThatReachedItsTargetIsAnnouncedOnceAfterTheTick)
{
    FakeClock clock;
    TAnimateThread driver;
    TAnimationProperty p(clock);
    driver.Register(&p);
    std::vector<double> settledAt;
    p.SetOnSettled([&] {
        settledAt.push_back(p.Y());
        // A callback may start the next animation.
        if (settledAt.size() == 1)
            p.SetTargetY(50);
    });
    p.SetDuration(100);
    p.SetTargetY(100);
    driver.Tick();
    clock.now += 60;
    driver.Tick();
    EXPECT_TRUE(settledAt.empty()) << "still on its way";
    clock.now += 60;
    driver.Tick();
    EXPECT_EQ(settledAt, std::vector<double> {100});
    EXPECT_TRUE(p.Running);

    // Reached in a step outside the ticks (a paint): announced at the next tick, once.
    driver.Tick();
    clock.now += 200;
    driver.Step();
    EXPECT_EQ(p.Y(), 50);
    EXPECT_EQ(settledAt.size(), 1u);
    driver.Tick();
    driver.Tick();
    EXPECT_EQ(settledAt, (std::vector<double> {100, 50}));
}

TEST(AnimateDriver, DestroyedPropertyLeavesTheList)
{
    TAnimateThread driver;
    auto p = std::make_unique<TAnimationProperty>();
    TAnimationProperty q;
    driver.Register(p.get());
    driver.Register(&q);
    p.reset();
    ASSERT_EQ(driver.Properties().size(), 1u);
    EXPECT_EQ(driver.Properties()[0], &q);
}

TEST(AnimateDriver, TimerRunsWhileSomethingMovesThenStops)
{
    TAnimateThread driver;
    TAnimationProperty p;
    driver.Register(&p);
    int changes = 0;
    driver.SetOnChange([&](TAnimateThread&, bool changed) { changes += changed ? 1 : 0; });
    p.SetDuration(40);
    p.SetEasing(kEaseExpoOut);
    p.SetTargetX(100);
    EXPECT_FALSE(driver.TimerActive());  // not resumed yet
    driver.Resume();
    EXPECT_TRUE(driver.TimerActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driver.TimerActive(); }, 20000));
    EXPECT_EQ(p.X(), 100);
    EXPECT_GT(changes, 1);
    p.SetTargetX(0);  // a new target wakes it again
    EXPECT_TRUE(driver.TimerActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driver.TimerActive(); }, 20000));
    EXPECT_EQ(p.X(), 0);
}

// The driver's timer needs an event loop but no display: a core application is enough, so the
// test lists and runs headless without a platform plugin.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillby::test::TestEnvironment::Install();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
