/*
 * Checks the Bullet debug drawer against recorders for the draw primitive and the graphics device.
 * Lines and spheres are culled or passed through, and a contact point becomes a line. Text reaches
 * the world-text call, and a body draws its shape at its own transform.
 */
#include <gtest/gtest.h>

#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysDebugDraw.h"
#include "engine/physics/elPhysWorld.h"
#include "physicsFixtures.h"
#include "recordingGraphics.h"

namespace {

const btVector3 kRed(1.0f, 0.0f, 0.0f);

}  // namespace

TEST(PhysDebugDraw, CullsOutsideTheSphereButAlwaysSetsTheColour) {
    RecordingDrawPrim draw;
    // With the centre at the origin and 100 as the third argument, the asserts need the line
    // ending at x = 5 drawn and the one ending at x = 15 dropped, although both start at x = 20.
    elPhysDebugDraw culled(0, elVec3(0, 0, 0), 100.0f);
    culled.drawLine(btVector3(20, 0, 0), btVector3(5, 0, 0), kRed);
    culled.drawLine(btVector3(20, 0, 0), btVector3(15, 0, 0), btVector3(0, 1, 0));
    ASSERT_EQ(draw.lines.size(), 1u);
    EXPECT_EQ(draw.lines[0].to.x, 5.0f);
    // Both calls set a colour, the culled one too, and the three-component colour comes back with
    // w = 1.
    ASSERT_EQ(draw.colours.size(), 2u);
    EXPECT_EQ(draw.colours[1].y, 1.0f);
    EXPECT_EQ(draw.colours[1].w, 1.0f);

    // A third argument of 0 culls nothing: a line at x = 1000..2000 and a sphere at x = 500 both
    // arrive, and the line count goes from 1 to 2.
    elPhysDebugDraw open(0, elVec3(0, 0, 0), 0.0f);
    open.drawLine(btVector3(1000, 0, 0), btVector3(2000, 0, 0), kRed);
    open.drawSphere(btVector3(500, 0, 0), 2.0f, kRed);
    EXPECT_EQ(draw.lines.size(), 2u);
    ASSERT_EQ(draw.spheres.size(), 1u);
    EXPECT_EQ(draw.spheres[0].centre.x, 500.0f);
    EXPECT_EQ(draw.spheres[0].radius, 2.0f);
}

TEST(PhysDebugDraw, ContactPointDrawsTwiceItsNormal) {
    RecordingDrawPrim draw;
    elPhysDebugDraw drawer(0, elVec3(0, 0, 0), 0.0f);
    // From (1,2,3) along the normal (0,1,0) the line ends at (1,2,3) + 2·(0,1,0) = (1,4,3); the
    // distance 0.5 plays no part in its length.
    drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 1, 0), 0.5f, 3, kRed);
    ASSERT_EQ(draw.lines.size(), 1u);
    EXPECT_EQ(draw.lines[0].from, elVec3(1, 2, 3));
    EXPECT_EQ(draw.lines[0].to, elVec3(1, 4, 3));
}

TEST(PhysDebugDraw, TextGoesToTheMainViewportWhiteOnBlackAndUnformatted) {
    RecordingGraphicsDevice device;
    elPhysDebugDraw drawer(0, elVec3(0, 0, 0), 0.0f);
    // The string goes through unchanged, so its % signs are never read as a format.
    drawer.draw3dText(btVector3(1, 2, 3), "50% %s");
    auto* viewport = reinterpret_cast<elViewport*>(&drawer);
    // Once a viewport list exists, later text is tagged with its viewport; the first call, made
    // before the list, carries null.
    FixedViewportList viewports(viewport);
    drawer.draw3dText(btVector3(4, 5, 6), "second");
    ASSERT_EQ(device.worldTexts.size(), 2u);
    EXPECT_EQ(device.worldTexts[0].viewport, nullptr);
    EXPECT_EQ(device.worldTexts[0].text, "50% %s");
    EXPECT_EQ(device.worldTexts[0].colour, 70);
    EXPECT_EQ(device.worldTexts[0].position, elVec3(1, 2, 3));
    EXPECT_EQ(device.worldTexts[1].viewport, viewport);
}

TEST(PhysDebugDraw, BodiesDrawTheirShapeAtTheirTransform) {
    RecordingDrawPrim draw;
    elPhysWorld world(1.0f / 30.0f);
    // A fresh world's drawer starts with debug mode 0.
    EXPECT_EQ(world.debugDrawer()->getDebugMode(), 0);
    elPhysBody body{elPhysName("")};
    body.debugDraw(elVec3(1, 1, 1));  // nothing to draw yet
    // Radius 2 at (7,8,9): the sphere is drawn at the body's transform, and the colour passed to
    // debugDraw becomes the last colour set.
    body.createSphere(2.0f, translation(7, 8, 9), 1.0f, elVec3(1, 1, 1), elVec3(0, 0, 0));
    body.debugDraw(elVec3(0, 0.5f, 1));
    ASSERT_EQ(draw.spheres.size(), 1u);
    EXPECT_EQ(draw.spheres[0].centre, elVec3(7, 8, 9));
    EXPECT_EQ(draw.spheres[0].radius, 2.0f);
    EXPECT_EQ(draw.colours.back().y, 0.5f);
}
