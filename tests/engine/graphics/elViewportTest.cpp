/*
 * Exercises the viewport list and single viewports: the list sorts viewports by priority and keeps
 * creation order among equal priorities, viewports made while the device renders asynchronously
 * wait in a deferred list until merged, and each viewport derives its rectangle from the
 * renderer's screen. Visuals are listed once with one reference each, and lights store normalised
 * directions. The fixture's renderer parses an empty command line before any viewport is made, and
 * the fixture's device decides whether new viewports are deferred.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/elVisual2d.h"

namespace {

// A device whose asynchronous render the test switches.
struct LoadingDevice : wsGraphicsDevice {
    // The viewport list reads this to decide whether a new viewport joins the main list at once or
    // waits in the deferred list.
    bool isAsyncRendering() override { return loading; }
    bool loading = false;
};

struct Viewports : testing::Test {
    Viewports() { renderer.parseCommandLine(""); }
    elSSP<elViewport> make(const char* name, int32_t priority, int32_t layer = 0,
                           int32_t screen = 0) {
        // The elSSP handle holds the test's reference, and releasing it is what takes a viewport
        // out of the list.
        return elSSP<elViewport>(new elViewport(elInstance(name), priority, 8, layer, screen));
    }
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (elViewport* v : elViewportList::instance()->mainList())
            names.push_back(v->name.getString());
        return names;
    }

    wsRenderer renderer;  // one 1024 x 768 screen
    LoadingDevice device;
};

}  // namespace

TEST_F(Viewports, TheListKeepsPriorityOrderAndTheOrderOfEqualPriorities) {
    elSSP<elViewport> a = make("a", 5);
    elSSP<elViewport> b = make("b", 5);
    elSSP<elViewport> c = make("c", 1);
    elSSP<elViewport> d = make("d", 5);
    // c has priority 1 and comes first; a, b and d share priority 5 and keep the order they were
    // made in.
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(elViewportList::instance()->mainViewport(), c.get());
    // Releasing b's only handle takes it out, and a and d keep their relative order.
    b.release();
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "d"}));
}

TEST_F(Viewports, ViewportsMadeWhileLoadingWaitAndThenJoinInOrder) {
    elSSP<elViewport> screen = make("screen", 3);
    device.loading = true;
    elSSP<elViewport> early = make("early", 1, 2);
    elSSP<elViewport> late = make("late", 9);
    EXPECT_EQ(order(), (std::vector<std::string>{"screen"}));
    EXPECT_EQ(elViewportList::instance()->deferredList().size(), 2u);
    device.loading = false;
    elViewportList::instance()->mergeDeferred();
    // After the merge the deferred viewports sort among the listed one by priority alone: early 1,
    // screen 3, late 9.
    EXPECT_EQ(order(), (std::vector<std::string>{"early", "screen", "late"}));
    EXPECT_TRUE(elViewportList::instance()->deferredList().empty());
}

TEST_F(Viewports, RectanglesComeFromTheScreenAndCaptureViewportsAreTiny) {
    elSSP<elViewport> main = make("main", 0);
    // x1 and y1 are the last pixel, one less than the width or height: 1024 - 1 = 1023.
    EXPECT_EQ(main->x1, 1023);
    EXPECT_EQ(main->y1, 767);
    EXPECT_EQ(main->width, 1024.0f);
    EXPECT_EQ(main->height, 768.0f);
    EXPECT_EQ(main->flags, 0x26FFu);
    elSSP<elViewport> capture = make("capture", 0, 4, elViewport::kCaptureScreen);
    EXPECT_EQ(capture->x1, 1);
    EXPECT_EQ(capture->y1, 1);
    EXPECT_EQ(capture->width, 2.0f);
    EXPECT_EQ(capture->height, 2.0f);
}

TEST_F(Viewports, AVisualIsListedOnceAndDroppedWithItsOneReference) {
    elSSP<elViewport> view = make("main", 0);
    elSSP<elVisual2d> sprite(new elVisual2d());
    elSSP<elVisual2d> other(new elVisual2d());
    view->addVisual(sprite.get());
    view->addVisual(other.get());
    // A second add of the same visual is ignored, so its count is 2: this test's handle plus the
    // viewport's.
    view->addVisual(sprite.get());
    EXPECT_EQ(view->visuals.size(), 2u);
    EXPECT_EQ(sprite->refCount, 2);
    view->removeVisual(sprite.get());
    EXPECT_EQ(sprite->refCount, 1);
    ASSERT_EQ(view->visuals.size(), 1u);
    EXPECT_EQ(view->visuals[0].get(), other.get());
    // Removing a visual that is not listed changes nothing.
    view->removeVisual(sprite.get());
    EXPECT_EQ(view->visuals.size(), 1u);

    // A child draws its topmost parent's list.
    elSSP<elViewport> child = make("child", 1);
    elSSP<elViewport> grandchild = make("grandchild", 2);
    child->parent = view;
    grandchild->parent = child;
    EXPECT_EQ(&grandchild->visualListRoot(), &view->visuals);
}

TEST_F(Viewports, LightsAreNormalisedAndAZeroDirectionPointsAlongZ) {
    elSSP<elViewport> view = make("main", 0);
    const elVec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    // The direction (0, 3, 4) has length 5, so it is stored as (0, 0.6, 0.8).
    view->setLight(1, elVec3(0, 3, 4), grey, grey, grey);
    EXPECT_NEAR(view->getLight(1).direction.y, 0.6f, 1e-6f);
    view->setLight(2, elVec3(0, 0, 0), grey, grey, grey);
    EXPECT_EQ(view->getLight(2).direction, elVec3(0, 0, 1));
    EXPECT_EQ(view->getLight(2).colours[1].x, 0.5f);
    // A light never set keeps its default direction.
    EXPECT_EQ(view->getLight(0).direction, elVec3(0, -1, 0));
}
