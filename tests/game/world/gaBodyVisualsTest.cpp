#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/world/gaBodyVisuals.h"
#include "tests/game/world/worldFixture.h"

namespace {

using BodyVisualsTest = WorldTest;

const gaBodyVisuals::BodyModel* modelOf(const gaLevelWorld& world, const gaLevelObject& o) {
    for (const gaBodyVisuals::BodyModel& entry : world.visuals.bodyVisuals().bodyModels()) {
        if (world.objects[size_t(entry.object)].get() == &o) return &entry;
    }
    return nullptr;
}

}  // namespace

// Wide rings fade more: the star ring from 10 units down to 64, the station ring below 10 down
// to 127; a radius that is not a number never wraps the byte.
TEST(BodyVisualsRules, GravityRingsFadeWithTheirWidth) {
    const struct {
        float outer;
        const char* model;
        int alpha;
    } rings[] = {
        {20.0f, "be/gravity/gravitystar", 64},     {10.0f, "be/gravity/gravitystar", 155},
        {5.0f, "be/gravity/gravity_station", 130}, {4.0f, "be/gravity/gravity_station", 155},
        {1.0f, "be/gravity/gravity_station", 230}, {0.0f, "be/gravity/gravity_station", 255}};
    for (const auto& r : rings) {
        EXPECT_STREQ(gaBodyVisuals::gravityRingModel(r.outer), r.model) << r.outer;
        EXPECT_EQ(gaBodyVisuals::gravityRingAlpha(r.outer), r.alpha) << r.outer;
    }
    EXPECT_EQ(gaBodyVisuals::gravityRingAlpha(std::numeric_limits<float>::infinity()), 64);
}

// Shadows are darkest next to their sun and gone at 50 units; other suns wash them out. Plasma
// glows are full within 2.5 units (the last step short of full at 2.5) and gone from 5.
TEST(BodyVisualsRules, ShadowAndGlowOpacities) {
    EXPECT_EQ(gaBodyVisuals::shadowAlpha(0.0f), 255);
    EXPECT_EQ(gaBodyVisuals::shadowAlpha(25.0f), 127);
    EXPECT_EQ(gaBodyVisuals::shadowAlpha(60.0f), 0);
    EXPECT_EQ(gaBodyVisuals::shadowAlpha(-3.0f), 255);
    EXPECT_EQ(gaBodyVisuals::shadowAlpha(std::nanf("")), 0);
    EXPECT_EQ(gaBodyVisuals::shadowWash(0.0f), 0);
    EXPECT_EQ(gaBodyVisuals::shadowWash(0.75f), 127);
    EXPECT_EQ(gaBodyVisuals::shadowWash(4.0f), 255);
    EXPECT_EQ(gaBodyVisuals::shadowWash(-1.0f), 0) << "a far sun never darkens";

    EXPECT_EQ(gaBodyVisuals::plasmaGlowAlpha(0.0f), 255);
    EXPECT_EQ(gaBodyVisuals::plasmaGlowAlpha(2.0f), 255);
    EXPECT_EQ(gaBodyVisuals::plasmaGlowAlpha(2.5f), 254);
    EXPECT_EQ(gaBodyVisuals::plasmaGlowAlpha(3.75f), 126);
    EXPECT_EQ(gaBodyVisuals::plasmaGlowAlpha(5.0f), 0);
    EXPECT_EQ(gaBodyVisuals::plasmaGlowAlpha(std::nanf("")), 0);
    EXPECT_STREQ(gaBodyVisuals::glowModel(1), "be/light/blueglow");
    EXPECT_EQ(gaBodyVisuals::glowModel(7), nullptr);
}

// A planet gets its ring, gravity glow, rays and, casting shadows, one shadow per sun pointing
// away from it; plasma within reach lights glows nearest first; a mine gets a ring without the
// gravity glow; a planet switched off hides everything.
TEST_F(BodyVisualsTest, BodiesShowWhatTheirKindHas) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 3, Energy = 100, SunColour = 1},
        {Type = 1, Name = "Planet", Radius = 2, OuterRadius = 8, Mass = 10, Resource = "BE/Planets/Planet1",
         CastsShadows = true, Pos = {20, 0, 0}},
        {Type = 7, Name = "Mine", Radius = 1, OuterRadius = 4, Pos = {-20, 0, 0}},
        {Type = 2, Name = "Near", Radius = 0.5, Energy = 10, Pos = {23, 0, 0}},
        {Type = 2, Name = "Far", Radius = 0.5, Energy = 10, Pos = {24, 0, 0}}})"));
    world.createVisuals();
    step();
    const gaLevelObject& planet = object("Planet");
    ASSERT_TRUE(planet.isPlanet());
    const gaBodyVisuals::BodyModel* body = modelOf(world, planet);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gravityRing->model, elModelResource("be/gravity/gravity_station"));
    EXPECT_EQ(body->gravityRing->alpha, 127);
    EXPECT_FLOAT_EQ(body->gravityRing->scale.x, 8.0f);
    ASSERT_TRUE(body->gravity && body->rays);
    EXPECT_EQ(body->rays->visible, 1);
    EXPECT_FLOAT_EQ(body->gravity->scale.x, 10.0f);
    // One sun: only the first shadow shows, pointing away from the sun (along +x).
    EXPECT_EQ(body->shadows[0]->visible, 1);
    EXPECT_EQ(body->shadows[0]->alpha, gaBodyVisuals::shadowAlpha(20.0f));
    EXPECT_NEAR(body->shadows[0]->transform.rows[0].x, 1.0f, 1e-5f);
    EXPECT_EQ(body->shadows[1]->visible, 0);
    ASSERT_EQ(body->glows.size(), 10u);
    EXPECT_EQ(body->glows[0]->model, elModelResource("be/light/blueglow"));
    EXPECT_EQ(body->glows[0]->visible, 1);
    EXPECT_EQ(body->glows[0]->alpha, gaBodyVisuals::plasmaGlowAlpha(3.0f));
    EXPECT_EQ(body->glows[1]->alpha, gaBodyVisuals::plasmaGlowAlpha(4.0f));
    EXPECT_EQ(body->glows[2]->visible, 0);

    const gaBodyVisuals::BodyModel* mine = modelOf(world, object("Mine"));
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->gravity);
    EXPECT_EQ(mine->gravityRing->alpha, 155);

    object("Planet").setActive(false);
    step();
    EXPECT_EQ(body->gravityRing->visible, 0);
    EXPECT_EQ(body->gravity->visible, 0);
    EXPECT_EQ(body->shadows[0]->visible, 0);
    EXPECT_EQ(body->glows[0]->visible, 0);
}

// A body with an asteroid's model casts the asteroid's shadow and a back shadow per sun, and no
// gravity ring; without an outline the shadow is as wide as the rock, with no back shadow. A
// rock that casts no shadows shows nothing at all.
TEST_F(BodyVisualsTest, AsteroidsCastTheirOwnShadows) {
    ASSERT_TRUE(load(R"(objects = {
        {Type = 0, Radius = 3, Energy = 100},
        {Type = 1, Name = "Rock", Radius = 1.5, Resource = "Asteroid/Asteroid", Pos = {10, 0, 0}},
        {Type = 1, Name = "Dark", Radius = 1, Resource = "Asteroid/Asteroid", CastsShadows = false,
         Pos = {-10, 0, 0}}})"));
    world.createVisuals();
    step();
    const gaLevelObject& rock = object("Rock");
    ASSERT_TRUE(rock.asteroid);
    const gaBodyVisuals::BodyModel* body = modelOf(world, rock);
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->gravityRing);
    EXPECT_FALSE(body->rays);
    EXPECT_TRUE(body->glows.empty());
    ASSERT_TRUE(body->shadows[0] && body->shadowBacks[0]);
    EXPECT_EQ(body->shadows[0]->model, elModelResource("be/planetshadow/asteroidshadow"));
    EXPECT_EQ(body->shadowBacks[0]->model, elModelResource("be/planetshadow/asteroidshadowr"));
    EXPECT_EQ(body->shadows[0]->visible, 1);
    EXPECT_FLOAT_EQ(body->shadows[0]->scale.x, 1.5f);
    EXPECT_EQ(body->shadows[0]->transform.translation(), rock.position);
    EXPECT_EQ(body->shadowBacks[0]->visible, 0);
    EXPECT_EQ(body->shadows[1]->visible, 0) << "one sun";
    EXPECT_EQ(modelOf(world, object("Dark")), nullptr);

    object("Rock").setActive(false);
    step();
    EXPECT_EQ(body->shadows[0]->visible, 0);
}
