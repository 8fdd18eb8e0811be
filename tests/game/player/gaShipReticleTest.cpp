// The aim reticle of pad firing: where it is drawn and when it shows.
#include <gtest/gtest.h>

#include <cmath>

#include "game/presentation/gaUIScale.h"
#include "tests/engine/physics/recordingGraphics.h"
#include "tests/game/player/shipFixture.h"

namespace {

float distance(const elVec2& a, const elVec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

class ShipReticleTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        useScreen();
        play(kWinLevel);
        launchWithPad();
        ASSERT_TRUE(stepUntil([&] { return ship().heldPlasma != nullptr; }));
        ship().velocity = elVec3();
    }
    void TearDown() override {
        input().controlScheme = 0;
        ShipTest::TearDown();
    }
    RecordingDrawPrim prims;
};

// With the aim stick (scheme 1's second stick) past its dead zone while plasma is held and may
// be fired, a red ring of radius 30 UI units with a cross through it is drawn five radii from
// the ship along the aim (screen y grows downward); otherwise nothing is drawn.
TEST_F(ShipReticleTest, TheReticleShowsAlongTheAimOnlyWhileAimingPlasmaThatMayBeFired) {
    const float s = 30.0f * gaUIScale::get();
    const struct {
        const char* what;
        int32_t scheme;
        elVec2 stick;
        bool allowed;
        bool shown;
    } cases[] = {
        {"aimed right", 1, {1.0f, 0.0f}, true, true},
        {"aimed up", 1, {0.0f, 1.0f}, true, true},
        {"aimed down and left", 1, {-0.6f, -0.8f}, true, true},
        {"inside the dead zone", 1, {0.1f, 0.15f}, true, false},
        {"delivery forbidden", 1, {1.0f, 0.0f}, false, false},
        {"a scheme without an aim stick", 0, {1.0f, 0.0f}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input().controlScheme = c.scheme;
        ship().allowPlasmaDelivery(c.allowed);
        pad().sticks[1] = c.stick;
        ship().velocity = elVec3();
        const elVec2 shipOnScreen = screenOf(ship().position);
        prims.lines2d.clear();
        step();
        if (!c.shown) {
            EXPECT_TRUE(prims.lines2d.empty());
            continue;
        }
        // Ten segments round the ring, then the horizontal and the vertical bar.
        ASSERT_EQ(prims.lines2d.size(), 12u);
        const auto& across = prims.lines2d[10];
        const auto& down = prims.lines2d[11];
        const elVec2 centre{(across.from.x + across.to.x) / 2, (across.from.y + across.to.y) / 2};
        const float len = std::hypot(c.stick.x, c.stick.y);
        const elVec2 expected{shipOnScreen.x + c.stick.x / len * 5.0f * s,
                              shipOnScreen.y - c.stick.y / len * 5.0f * s};
        EXPECT_LT(distance(centre, expected), 2.0f)
            << centre.x << ", " << centre.y << " against " << expected.x << ", " << expected.y;
        EXPECT_NEAR(distance(across.from, across.to), 2.6f * s, 1e-3f);
        EXPECT_NEAR(across.from.y, across.to.y, 1e-4f);
        EXPECT_NEAR(distance(down.from, down.to), 2.6f * s, 1e-3f);
        EXPECT_NEAR(down.from.x, centre.x, 1e-3f);
        for (size_t i = 0; i < 10; ++i) {
            const auto& segment = prims.lines2d[i];
            EXPECT_NEAR(distance(segment.from, centre), s, 1e-3f) << i;
            EXPECT_NEAR(distance(segment.to, centre), s, 1e-3f) << i;
            EXPECT_FALSE(notEqual4(segment.colour, elVec4(1.0f, 0.0f, 0.0f, 1.0f))) << i;
        }
        // The ring closes where it began.
        EXPECT_LT(distance(prims.lines2d[9].to, prims.lines2d[0].from), 1e-3f);
    }
    // Once the plasma is fired there is nothing to aim.
    input().controlScheme = 1;
    ship().allowPlasmaDelivery(true);
    pad().sticks[1] = elVec2{1.0f, 0.0f};
    pad().triggers[1] = 1.0f;
    step();
    pad().triggers[1] = 0.0f;
    ASSERT_EQ(ship().heldPlasma, nullptr);
    prims.lines2d.clear();
    step();
    EXPECT_TRUE(prims.lines2d.empty());
}
