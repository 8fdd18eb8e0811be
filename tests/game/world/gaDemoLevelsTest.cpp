#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/game/world/worldFixture.h"

namespace {

class DemoLevelsTest : public WorldTest {
protected:
    // Every position, velocity and size the world holds is a number.
    void expectFinite(const char* level) {
        for (int32_t o = 0; o < world.getObjectCount(); ++o) {
            const gaLevelObject& object = *world.levelObject(o);
            ASSERT_TRUE(finite(object.position) && finite(object.velocity) &&
                        std::isfinite(object.radius))
                << level << " object " << o;
        }
        for (const auto& hole : world.blackHoles) {
            ASSERT_TRUE(std::isfinite(hole->outerRadius) && std::isfinite(hole->mass)) << level;
        }
        for (const gaObjectSun* sun : world.suns) {
            for (const auto& wave : sun->waves) ASSERT_TRUE(std::isfinite(wave->radius)) << level;
        }
        ASSERT_TRUE(finite(ship.velocity)) << level;
    }
};

}  // namespace

// The object demo levels load, hold every kind of object they are meant to show, and play a
// minute headless, with a ship flying through them, without a NaN anywhere.
TEST_F(DemoLevelsTest, TheObjectLevelsPlayAMinute) {
    struct Case {
        const char* script;
        std::set<int32_t> kinds;
    };
    const Case cases[] = {
        {"scripts/levels/hyperion_r1/level.luac", {0, 1, 2, 5, 6, 7, 9}},
        {"scripts/levels/oceanus_d3/level.luac", {0, 2, 6, 7}},
        // Stations and belts belong to the ship's side of the game, which these tests leave out.
        {"scripts/levels/showcase/level.luac", {0, 1, 2, 5, 6, 7, 9, 10}},
    };
    for (const Case& c : cases) {
        world.clear();
        ASSERT_TRUE(load(readDataSource(c.script))) << c.script << ": " << world.getLoadError();
        std::set<int32_t> kinds;
        for (int32_t o = 0; o < world.getObjectCount(); ++o)
            kinds.insert(world.levelObject(o)->type);
        EXPECT_EQ(kinds, c.kinds) << c.script;
        EXPECT_FALSE(world.blackHoles.empty()) << c.script;
        EXPECT_FALSE(world.meteorShowers.empty()) << c.script;
        EXPECT_EQ(world.energyLinks.size(), kinds.count(gaLevelObject::kForceFieldNode) ? 2u : 0u);
        // A ship that drifts across the field and back, through whatever is in its way.
        ship.position = elVec3(-30, -20, 0);
        ship.velocity = elVec3(1.5f, 1, 0);
        for (int i = 0; i < 60 * 30; ++i) {
            step();
            ship.position += ship.velocity * (1.0f / 30.0f);
            if (std::fabs(ship.position.x) > 35.0f) ship.velocity.x = -ship.velocity.x;
            if (std::fabs(ship.position.y) > 22.0f) ship.velocity.y = -ship.velocity.y;
            expectFinite(c.script);
        }
    }
}
