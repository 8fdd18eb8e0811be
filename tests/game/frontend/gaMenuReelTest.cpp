#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/elVisual2d.h"
#include "game/frontend/gaMenu.h"
#include "game/frontend/gaMenuReel.h"
#include "tests/game/frontend/menuFixture.h"

namespace {

class ReelOwner : public gaMenu {
public:
    void onReelPageChanged(int32_t page) override {
        log.push_back("changed " + std::to_string(page));
    }
    void onReelPageRequested(int32_t page) override {
        log.push_back("requested " + std::to_string(page));
    }
    std::vector<std::string> log;
};

// The UI screen is 2048 x 1536 at scale 1: its centre is (1024, 768).
struct MenuReelTest : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        reel = new gaMenuReel(&owner, 1000.0f, false, false);
        for (int i = 0; i < 3; ++i) reel->addPage("FE/GalaxySelect", "Galaxy", nullptr);
    }
    void TearDown() override {
        reel->clearLinks();
        reel.release();
        MenuFixture::TearDown();
    }
    void run(int n, gaMenuReel* which = nullptr) {
        for (int i = 0; i < n; ++i) {
            (which != nullptr ? which : reel.get())->update(true);
            touch().wheelDelta = 0;
        }
    }
    // A touch held for the given steps at (x, y), then released.
    void press(float x, float y, int steps) {
        holdAt(x, y, true);
        run(1);
        holdAt(x, y, false);
        run(steps);
        release();
    }
    ReelOwner owner;
    elSSP<gaMenuReel> reel;
};

TEST_F(MenuReelTest, AShortTapOnTheNextPageGlidesThereWithAnEase) {
    EXPECT_FLOAT_EQ(reel->getPagePosition(1).x, 2024.0f);
    press(1900.0f, 768.0f, 3);
    run(1);
    EXPECT_EQ(owner.log, std::vector<std::string>{"requested 1"});
    EXPECT_EQ(reel->state, gaMenuReel::kGlideToPage);
    EXPECT_EQ(reel->currentPage, 1);
    // Ease in: the first step covers far less than a ninth of the way.
    EXPECT_GT(reel->firstPage.x, 1024.0f - 1000.0f / 9.0f);
    run(7);
    EXPECT_EQ(reel->state, gaMenuReel::kGlideToPage);
    run(1);
    EXPECT_EQ(reel->state, gaMenuReel::kIdle);
    EXPECT_FLOAT_EQ(reel->getPagePosition(1).x, 1024.0f);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"requested 1", "changed 1"}));
    // The sprites moved with it.
    EXPECT_FLOAT_EQ(reel->sprites[1]->position.x, 1024.0f);
}

TEST_F(MenuReelTest, TapsOnTheCurrentPageLongPressesAndTheScreenEdgesSelectNothing) {
    struct Case {
        float x, y;
        int steps;
    };
    const Case cases[] = {
        {1100.0f, 768.0f, 3},   // the current page
        {1900.0f, 768.0f, 15},  // held for half a second
        {1900.0f, 100.0f, 3},   // the top tenth of the screen
        {1900.0f, 1400.0f, 3},  // the bottom tenth
    };
    for (const Case& c : cases) {
        press(c.x, c.y, c.steps);
        run(20);
        EXPECT_TRUE(owner.log.empty()) << c.x << "," << c.y << " for " << c.steps;
        EXPECT_EQ(reel->currentPage, 0);
        EXPECT_FLOAT_EQ(reel->firstPage.x, 1024.0f);
        EXPECT_EQ(reel->state, gaMenuReel::kIdle);
    }
}

TEST_F(MenuReelTest, OverscrollIsAnEighthOfAPageOrAQuarterWithTheWideOption) {
    reel->move(true, 2000.0f, 0.0f);
    EXPECT_FLOAT_EQ(reel->firstPage.x, 1024.0f + 125.0f);
    reel->move(true, -9000.0f, 0.0f);
    EXPECT_FLOAT_EQ(reel->lastPage.x, 1024.0f - 125.0f);
    gaMenuReel wide(nullptr, 1000.0f, true, false);
    wide.setPageCount(3);
    wide.move(true, 2000.0f, 0.0f);
    EXPECT_FLOAT_EQ(wide.firstPage.x, 1024.0f + 250.0f);
    // A paged reel let go off its page snaps back and comes to rest centred.
    reel->jumpToPage(0, true);
    reel->move(false, 100.0f, 0.0f);
    reel->state = gaMenuReel::kCoasting;
    run(10);
    EXPECT_EQ(reel->state, gaMenuReel::kIdle);
    EXPECT_FLOAT_EQ(reel->firstPage.x, 1024.0f);
}

TEST_F(MenuReelTest, NearestPageIsOnlyTakenAtRest) {
    reel->move(false, -1400.0f, 0.0f);  // page 1 is nearer the centre
    reel->state = gaMenuReel::kGlideBy;
    reel->findNearestPage(elVec2(1024.0f, 768.0f));
    EXPECT_EQ(reel->currentPage, 0);
    reel->state = gaMenuReel::kIdle;
    reel->findNearestPage(elVec2(1024.0f, 768.0f));
    EXPECT_EQ(reel->currentPage, 1);
}

TEST_F(MenuReelTest, PageBlendCrossFadesAroundTheCentre) {
    struct Case {
        float shift;
        int32_t a, b;
        float blend;
    };
    const Case cases[] = {
        {0.0f, 0, 1, 0.0f},      // resting on page 0
        {-250.0f, 0, 1, 0.25f},  // a quarter of the way to page 1
        {-1000.0f, 1, 2, 0.0f},  // resting on page 1: it blends toward the next
        {-1500.0f, 1, 2, 0.5f}, {-2000.0f, 1, 2, 1.0f},  // resting on the last page
    };
    for (const Case& c : cases) {
        reel->jumpToPage(0, true);
        reel->move(false, c.shift, 0.0f);
        int32_t a = -1, b = -1;
        const float blend = reel->getPageBlend(a, b);
        SCOPED_TRACE(c.shift);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_NEAR(blend, c.blend, 1e-5f);
    }
}

TEST_F(MenuReelTest, AWheelNotchThrowsAListThatStopsWithinItsMargins) {
    gaMenuReel list(&owner, 0.0f, false, true);
    list.viewMargin = elVec2(0.0f, 600.0f);
    list.firstPage = elVec2(1024.0f, 168.0f);
    list.lastPage = elVec2(1024.0f, 3168.0f);
    EXPECT_FLOAT_EQ(list.getScrollFraction(), 0.0f);
    touch().wheelDelta = -1;
    run(1, &list);
    EXPECT_EQ(list.state, gaMenuReel::kCoasting);
    int steps = 1;
    while (list.state != gaMenuReel::kIdle && steps < 100) {
        run(1, &list);
        ++steps;
        EXPECT_LE(list.firstPage.y, 168.0f);
        EXPECT_GE(list.lastPage.y, 1368.0f);
    }
    // 2000 px/s against 5000 px/s^2: 0.4 s (12 steps, give or take the rounding of the last).
    EXPECT_NEAR(steps, 12, 1);
    EXPECT_NEAR(168.0f - list.firstPage.y, 400.0f, 40.0f);
    EXPECT_GT(list.getScrollFraction(), 0.0f);

    // A throw towards the start is held by the margin at once.
    list.setScrollFraction(0.0f);
    touch().wheelDelta = 3;
    run(30, &list);
    EXPECT_FLOAT_EQ(list.firstPage.y, 168.0f);

    // Content that exactly fills the window has scroll fraction 0, not a division by zero.
    gaMenuReel exact(nullptr, 0.0f, false, true);
    exact.viewMargin = elVec2(0.0f, 600.0f);
    exact.firstPage = elVec2(1024.0f, 168.0f);
    exact.lastPage = elVec2(1024.0f, 1368.0f);
    EXPECT_EQ(exact.getScrollFraction(), 0.0f);
    exact.setScrollFraction(0.5f);
    EXPECT_FLOAT_EQ(exact.firstPage.y, 168.0f);
}

TEST_F(MenuReelTest, NestedReelsMoveWithTheParentAndOnlyTheCurrentPagesChildTakesTheWheel) {
    elSSP<gaMenuReel> lists[2];
    for (int i = 0; i < 2; ++i) {
        lists[i] = new gaMenuReel(nullptr, 0.0f, false, true);
        lists[i]->viewMargin = elVec2(0.0f, 100.0f);
        lists[i]->lastPage = lists[i]->firstPage + elVec2(0.0f, 3000.0f);
        lists[i]->move(false, 0.0f, -668.0f);
        reel->addChild(lists[i].get(), i);
    }
    EXPECT_FLOAT_EQ(lists[1]->firstPage.x - lists[0]->firstPage.x, 1000.0f);
    const float before = lists[1]->firstPage.x;
    touch().wheelDelta = -1;
    run(1);
    EXPECT_EQ(lists[0]->state, gaMenuReel::kCoasting);
    EXPECT_EQ(lists[1]->state, gaMenuReel::kIdle);
    EXPECT_TRUE(reel->isBusy(true));
    EXPECT_FALSE(reel->isBusy(false));
    EXPECT_TRUE(reel->isCoasting(true));
    reel->jumpToPage(1, true);
    EXPECT_FLOAT_EQ(lists[1]->firstPage.x, before - 1000.0f);
}

}  // namespace
