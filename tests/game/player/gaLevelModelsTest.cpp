// Level objects drawn with the models their level entries name.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/player/shipFixture.h"

namespace {

// Only some of the models the entries name are in the data.
const char* kNamedModels =
    "FieldSize = {120, 120}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {20, 20, 0}, Radius = 2, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 1, Name = 'Giant', Pos = {-20, 20, 0}, Radius = 3,\n"
    "   Resource = 'BE/Planets/Planet1'},\n"
    "  {Type = 1, Name = 'Lost', Pos = {-20, -20, 0}, Radius = 1, Resource = 'BE/Planets/Gone'},\n"
    "  {Type = 1, Name = 'Plain', Pos = {20, -20, 0}, Radius = 1},\n"
    "  {Type = 2, Name = 'Glow', Pos = {0, 10, 0}, Radius = 0.5, Energy = 10,\n"
    "   Resource = 'BE/Plasma/Plasma'},\n"
    "  {Type = 4, Name = 'Belt', Pos = {0, 40, 0}, InnerRadius = 4, OuterRadius = 8, Seed = 3,\n"
    "   NumAsteroidsToCreate = 30},\n"
    "}\n";

}  // namespace

class LevelModelsTest : public ShipTest {
protected:
    int32_t indexOf(const char* name) {
        const gaLevelObject* wanted = &object(name);
        for (size_t i = 0; i < world().objects.size(); ++i) {
            if (world().objects[i].get() == wanted) return static_cast<int32_t>(i);
        }
        return -1;
    }
    std::string modelOf(const char* name) {
        const elVisual3d* visual = ship().models.visualOf(indexOf(name));
        return visual != nullptr ? visual->model.getString() : "(none)";
    }
};

// An object naming a model the data holds is drawn with it, found lower-case and scaled by
// its radius; one naming a missing model, or none, keeps the sphere; the ship keeps its own, and
// the station draws its own parts.
TEST_F(LevelModelsTest, ObjectsShowTheirOwnModelOrTheFallback) {
    useScreen();
    files.add("graphics/be/planets/planet1.bdae", "model");
    files.add("graphics/be/planets/asteroid/beltlarge.bdae", "model");
    play(kNamedModels);
    step(2);

    const struct {
        const char* object;
        const char* model;
    } cases[] = {
        {"Giant", "be/planets/planet1"}, {"Lost", "sphere/sphere"}, {"Plain", "sphere/sphere"},
        {"Sun", "sphere/sphere"},        {"Glow", "sphere/sphere"}, {"Home", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(modelOf(c.object), c.model) << c.object;
    const elVisual3d& giant = *ship().models.visualOf(indexOf("Giant"));
    EXPECT_EQ(giant.visible, 1);
    EXPECT_FLOAT_EQ(giant.scale.x, 3.0f);
    EXPECT_NE(giant.flags & elVisual3d::kScaled, 0);
    EXPECT_EQ(std::string(ship().models.visualOf(-1)->model.getString()), "ship/ship");

    // Belt rocks of the large class name a model the data holds; the others fall back to the
    // rock model.
    const auto& belt = static_cast<const gaAsteroidBelt&>(object("Belt"));
    ASSERT_FALSE(belt.asteroids.empty());
    int own = 0;
    for (size_t r = 0; r < belt.asteroids.size(); ++r) {
        const elVisual3d* rock = ship().models.visualOf(indexOf("Belt"), static_cast<int32_t>(r));
        ASSERT_NE(rock, nullptr) << r;
        const bool large = belt.asteroids[r]->model == "BE/Planets/Asteroid/BeltLarge";
        own += large;
        EXPECT_EQ(std::string(rock->model.getString()),
                  large ? "be/planets/asteroid/beltlarge" : "asteroid/asteroid")
            << belt.asteroids[r]->model;
    }
    EXPECT_GT(own, 0);
}

// Without a graphics device nothing can say a model is there: every object keeps its fallback.
TEST_F(LevelModelsTest, WithoutADeviceEveryObjectKeepsItsFallback) {
    files.add("graphics/be/planets/planet1.bdae", "model");
    play(kNamedModels);
    step();
    EXPECT_EQ(modelOf("Giant"), "sphere/sphere");
}
