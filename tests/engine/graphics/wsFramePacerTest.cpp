#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/elClock.h"
#include "engine/graphics/wsFramePacer.h"

namespace {

constexpr float kPeriod = 16.667f;

// The counter ticks in microseconds here; the frame's own work is a jump of the clock.
class Pacing : public testing::Test {
protected:
    void SetUp() override {
        saved = g_ticksPerMicrosecond;
        g_ticksPerMicrosecond = 1.0;
        pacer.start();
    }
    void TearDown() override { g_ticksPerMicrosecond = saved; }
    // The frame took ms; returns the periods and the time the hold ended at.
    uint32_t frame(float ms, bool halfRate = false) {
        clock.now.fetch_add(static_cast<uint32_t>(ms * 1000.0f));
        return pacer.hold(kPeriod, halfRate);
    }

    class MicrosecondClock : public wsFrameClock {
    public:
        uint32_t counter() override {  // each reading takes 50 us
            ++readings;
            return now.fetch_add(50);
        }
        void sleep(uint32_t ms) override { now.fetch_add(ms * 1000); }
        void sleepUntil(uint32_t deadline) override {
            deadlines.push_back(deadline);
            if (static_cast<int32_t>(deadline - now.load()) > 0) now.store(deadline);
        }
        std::atomic<uint32_t> now{0};
        int readings = 0;
        std::vector<uint32_t> deadlines;
    } clock;
    wsFramePacer pacer{clock};
    double saved = 0;
};

}  // namespace

TEST_F(Pacing, FramesAreHeldToWholePeriodsWithTenPercentGrace) {
    struct Case {
        float work;  // ms the frame took before its hold
        uint32_t periods;
        float heldUntil;  // ms after its start the hold ended, at least
        float before;     // and less than
    };
    const Case cases[] = {
        {10.0f, 1, kPeriod, kPeriod + 0.2f},          // waits for the period
        {17.5f, 1, 17.5f, 17.6f},                     // late by less than 10 %: no wait
        {18.4f, 2, 2 * kPeriod, 2 * kPeriod + 0.2f},  // waits for the second period
        {40.0f, 3, 3 * kPeriod, 3 * kPeriod + 0.2f},
    };
    for (const Case& c : cases) {
        pacer.start();
        uint32_t periods = frame(c.work);
        float took = pacer.getLastFrameTime();
        EXPECT_EQ(periods, c.periods) << c.work;
        EXPECT_GE(took, c.heldUntil) << c.work;
        EXPECT_LT(took, c.before) << c.work;
    }
}

TEST_F(Pacing, TheNextFrameIsMeasuredFromTheLastPeriodBoundary) {
    frame(40.0f);  // held to about 50.0: 0.0 past the boundary is nearly nothing
    uint32_t end = clock.now.load();
    EXPECT_LE(end - pacer.getFrameStart(), 300u);
    frame(17.5f);  // not held; 0.83 ms past the period
    float past = static_cast<float>(clock.now.load() - pacer.getFrameStart()) / 1000.0f;
    EXPECT_NEAR(past, 17.5f + 0.05f - kPeriod, 0.1f);
}

TEST_F(Pacing, HalfRateHoldsEveryFrameToTwoPeriods) {
    EXPECT_EQ(frame(5.0f, true), 2u);
    EXPECT_GE(pacer.getLastFrameTime(), 2 * kPeriod);
    EXPECT_EQ(frame(40.0f, true), 3u) << "a longer frame keeps its own length";
}

TEST_F(Pacing, WithoutHoldingOrAPeriodEveryFrameIsOnePeriodAndNothingWaits) {
    pacer.setHolding(false);
    uint32_t before = clock.now.load();
    EXPECT_EQ(frame(40.0f), 1u);
    EXPECT_LT(clock.now.load() - before, 40100u);
    pacer.setHolding(true);
    EXPECT_EQ(pacer.hold(0.0f, false), 1u);
}

TEST_F(Pacing, TheFrameRateIsTheAverageOverAboutASecond) {
    for (int i = 0; i < 60; ++i) frame(5.0f);
    EXPECT_NEAR(pacer.getFrameRate(), 1000.0f / kPeriod, 0.5f);
    for (int i = 0; i < 40; ++i) frame(20.0f);  // two periods each
    EXPECT_NEAR(pacer.getFrameRate(), 1000.0f / (2 * kPeriod), 0.5f);
}

TEST_F(Pacing, TheHoldSleepsToAFixedDeadlineAndPollsOnlyItsLastQuarterMillisecond) {
    for (float work : {1.0f, 10.0f, 16.0f}) {
        pacer.start();
        const uint32_t start = pacer.getFrameStart();
        clock.readings = 0;
        clock.deadlines.clear();
        EXPECT_EQ(frame(work), 1u) << work;
        // The deadline is the period's end less the polled quarter, from the frame's start,
        // whatever the frame's own work took: one sleep, not a sleep per millisecond.
        ASSERT_EQ(clock.deadlines.size(), 1u) << work;
        EXPECT_NEAR(static_cast<double>(clock.deadlines[0] - start), 16667.0 - 250.0, 1.0) << work;
        // 250 us of polling at 50 us a reading, and the readings before and after it.
        EXPECT_LE(clock.readings, 8) << work;
        EXPECT_GE(pacer.getLastFrameTime(), kPeriod) << work;
    }
    pacer.start();
    clock.deadlines.clear();
    frame(16.5f);  // less than the polled quarter is left: no sleep at all
    EXPECT_TRUE(clock.deadlines.empty());
}
