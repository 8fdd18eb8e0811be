/*
 * Checks wsThreadProxy, which runs a game's threadedUpdate on a helper thread between beginUpdate
 * and endUpdate. The proxy calls an optional function each time an update is handed back. Quitting
 * ends the thread with exit code 0 and runs no further update. When thread creation fails, the
 * proxy runs updates on the calling thread instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/wsThreadProxy.h"
#include "platform/kernel/pfTestHooks.h"
#include "platform/kernel/pfThread.h"
#include "tests/support/watchdog.h"

namespace {

class CountingGame : public elGame {
public:
    bool init() override { return true; }
    void update(int32_t, float) override {}
    const char* getTitle() override { return "Kestavo"; }
    void threadedUpdate(int32_t frames, float period) override {
        lastFrames = frames;
        lastPeriod = period;
        thread = pfCurrentThreadId();
        ++updates;
    }

    // Atomic because the helper thread writes these fields while the test thread reads them.
    std::atomic<int32_t> lastFrames{0};
    std::atomic<float> lastPeriod{0.0f};
    std::atomic<uint32_t> thread{0};
    std::atomic<int> updates{0};
};

// The end function is a plain function pointer with no context, so it reaches the game through
// this global.
CountingGame* s_game = nullptr;
// The updates the game had seen at each end of an update, as the program's hand-over sees them.
std::vector<int> s_updatesAtEnd;

void recordUpdateEnded() { s_updatesAtEnd.push_back(s_game->updates.load()); }

}  // namespace

TEST(wsThreadProxy, RunsEachUpdateOnItsOwnThreadAndEndsWhenToldTo) {
    Watchdog dog(20);
    CountingGame game;
    s_game = &game;
    s_updatesAtEnd.clear();
    auto* proxy = new wsThreadProxy(&game, &recordUpdateEnded);
    ASSERT_TRUE(proxy->hasThread());
    // The proxy publishes its thread's id in the global g_helperThreadId.
    EXPECT_EQ(g_helperThreadId.load(), proxy->getThreadId());
    EXPECT_EQ(game.updates.load(), 0) << "the thread waits until asked";

    for (int i = 1; i <= 3; ++i) {
        proxy->beginUpdate(i, 0.5f * i);
        proxy->endUpdate();
        EXPECT_EQ(game.updates.load(), i);
        EXPECT_EQ(game.lastFrames.load(), i);
        EXPECT_FLOAT_EQ(game.lastPeriod.load(), 0.5f * i);
    }
    EXPECT_EQ(game.thread.load(), proxy->getThreadId());
    EXPECT_NE(game.thread.load(), pfCurrentThreadId());

    proxy->quit();
    EXPECT_EQ(proxy->join(), 0);
    EXPECT_EQ(game.updates.load(), 3) << "ending runs no update";
    // The three ends record 1, 2 and 3, and the quit hands over once more with the count still at
    // 3.
    EXPECT_EQ(s_updatesAtEnd, (std::vector<int>{1, 2, 3, 3}))
        << "each end, and the one of the quit, hands over after the update has run";
    delete proxy;
}

TEST(wsThreadProxy, WithoutAThreadUpdatesRunOnTheCaller) {
    Watchdog dog(20);
    CountingGame game;
    // One forced failure makes the proxy's thread creation fail, as hasThread then reports.
    pfTestHooks::threadCreationFailures = 1;
    wsThreadProxy proxy(&game);
    EXPECT_FALSE(proxy.hasThread());
    proxy.beginUpdate(2, 0.25f);
    proxy.endUpdate();
    EXPECT_EQ(game.updates.load(), 1);
    EXPECT_EQ(game.thread.load(), pfCurrentThreadId());
    proxy.quit();
}
