#include <gtest/gtest.h>

#include <vector>

#include "game/world/gaAsteroidShadow.h"

// A rock at (10, 0, 0) lit by a sun at the origin: the light runs along +x and the direction
// across it is -y. The widest pair of nodes as the sun sees them makes the silhouette: across
// the light it sizes the shadow (0.7 of its width), along it the back shadow (twice its depth);
// a node of the outline bulging into the far corner narrows the back shadow instead; the back
// shadow turns half round when the far node lies left of the light.
TEST(AsteroidShadow, TheSilhouetteSizesBothShadows) {
    const elVec3 sun(0.0f, 0.0f, 0.0f);
    const elVec3 rock(10.0f, 0.0f, 0.0f);
    const struct {
        const char* what;
        std::vector<elVec3> nodes;
        float size;
        float backWidth;  // below 0: hidden, whatever its exact value
        bool flip;
        elVec3 position;
    } cases[] = {
        {"a single node", {{10, 1, 0}}, 0.0f, -1.0f, true, {10, 1, 0}},
        {"nodes in line with the sun",
         {{9, 0, 0}, {10, 0, 0}, {11, 0, 0}},
         0.0f,
         -1.0f,
         false,
         {9, 0, 0}},
        {"a pair right across the light",
         {{10, 1, 0}, {10, -1, 0}},
         1.4f,
         -1.0f,
         false,
         {10, 0, 0}},
        {"a slanted pair", {{10.5f, -1, 0}, {9.5f, 1, 0}}, 1.4f, 2.0f, false, {10.5f, 0, 0}},
        {"the same with a bulge",
         {{10.5f, -1, 0}, {10.2f, 0.2f, 0}, {9.5f, 1, 0}},
         1.4f,
         1.0f,
         false,
         {10.5f, 0, 0}},
        {"a node outside the far corner",
         {{10.5f, -1, 0}, {9.8f, 0.2f, 0}, {9.5f, 1, 0}},
         1.4f,
         2.0f,
         false,
         {10.5f, 0, 0}},
        {"the slant mirrored", {{10.5f, 1, 0}, {9.5f, -1, 0}}, 1.4f, 2.0f, true, {10.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        const gaAsteroidShadow shadow = gaAsteroidShadow::fromNodes(c.nodes, sun, rock);
        EXPECT_NEAR(shadow.size, c.size, 1e-4f) << c.what;
        if (c.backWidth < 0.0f) {
            EXPECT_LE(shadow.backWidth, 1e-5f) << c.what;
        } else {
            EXPECT_NEAR(shadow.backWidth, c.backWidth, 1e-4f) << c.what;
        }
        EXPECT_EQ(shadow.flip, c.flip) << c.what;
        EXPECT_NEAR(elVec3::distance(shadow.position, c.position), 0.0f, 1e-4f) << c.what;
    }
    EXPECT_EQ(gaAsteroidShadow::fromNodes({}, sun, rock).size, 0.0f) << "no nodes, no outline";
}

// Strictly inside a triangle taken clockwise: points on an edge or outside do not count, and a
// triangle taken the other way round holds nothing.
TEST(AsteroidShadow, PointInClockwiseTriangle) {
    const elVec3 a(10.5f, 1, 0), b(10.5f, -1, 0), c(9.5f, 1, 0);
    EXPECT_TRUE(gaAsteroidShadow::pointInTriangle2d({10.2f, 0.2f, 0}, a, b, c));
    EXPECT_FALSE(gaAsteroidShadow::pointInTriangle2d({10.5f, 0, 0}, a, b, c)) << "on an edge";
    EXPECT_FALSE(gaAsteroidShadow::pointInTriangle2d({9.8f, -0.2f, 0}, a, b, c));
    EXPECT_FALSE(gaAsteroidShadow::pointInTriangle2d({10.2f, 0.2f, 0}, a, c, b));
}
