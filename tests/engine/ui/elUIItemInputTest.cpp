/*
 * Checks how UI items pick up keyboard, pad and pointer input. It covers the cost and triangle
 * helpers that directional navigation uses, then nearest, grid and explicit moves between
 * siblings, then pointer hover, press and leave, the alpha cut-offs for taking input, and button
 * masks. Every fixture test hangs its items under one zero-sized parent with id -1 and drives the
 * first fake input device. It also reads the recorded sounds, which the fixture makes audible by
 * switching UI sound on after ensuring the manager exists.
 */
#include <gtest/gtest.h>

#include "engine/ui/elUIItem.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/ui/uiFixture.h"

namespace {

// Builds a plain item with the given id so tests can check which one ends up focused.
elSSP<elUIItem> item(float x, float y, float w, float h, int32_t id) {
    elSSP<elUIItem> made(new elUIItem(kUIItemPlain, x, y, w, h));
    made->id = id;
    return made;
}

struct InputTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_NE(elUIManager::ensure(), nullptr);
        elUIManager::get()->setSound(true);
    }
    // Siblings under one parent at the given local positions, ids 0, 1, ...
    std::vector<elSSP<elUIItem>> siblings(std::initializer_list<elVec2> places) {
        // Ids follow insertion order, so the first place gets id 0, the next id 1, and so on.
        std::vector<elSSP<elUIItem>> made;
        for (const elVec2& p : places) {
            made.push_back(item(p.x, p.y, 10, 10, int32_t(made.size())));
            parent->addChild(made.back().get());
        }
        return made;
    }
    // Goes through the parent, so it reports the one focused child among the siblings.
    elUIItem* focused() { return parent->findFocused().get(); }

    elSSP<elUIItem> parent = item(0, 0, 0, 0, -1);
    // A reference into the fixture's devices, so pointAt, press and settle act on the device the
    // items read.
    FakeInputDevice& pad = input.devices[0];
};

TEST(ItemGeometry, PointsOnAnEdgeOrTheDiagonalAreOutsideAndCostsFavourStraightAhead) {
    const elVec2 a(0, 0), b(10, 0), c(10, 10);
    // Triangle (0,0),(10,0),(10,10): (7,3) lies strictly inside, (5,0) lies on an edge, and a
    // triangle with two equal corners contains nothing.
    EXPECT_TRUE(elUIItem::pointInTriangle(elVec2(7, 3), a, b, c));
    EXPECT_FALSE(elUIItem::pointInTriangle(elVec2(5, 0), a, b, c));
    EXPECT_FALSE(elUIItem::pointInTriangle(elVec2(5, 5), a, b, c)) << "on the diagonal";
    EXPECT_FALSE(elUIItem::pointInTriangle(elVec2(1, 1), a, a, c)) << "degenerate";

    // Straight ahead at 100 costs exactly its distance. (50,60) is nearer, about 78 in a straight
    // line, yet costs about 106.2, so a sideways offset is penalised beyond distance. A point
    // behind or at the origin gets the 9999 cost.
    EXPECT_FLOAT_EQ(elUIItem::navigationCost(elVec2(100, 0), elVec2(), elVec2(1, 0)), 100.0f);
    EXPECT_NEAR(elUIItem::navigationCost(elVec2(50, 60), elVec2(), elVec2(1, 0)), 106.2f, 0.05f);
    EXPECT_EQ(elUIItem::navigationCost(elVec2(-5, 0), elVec2(), elVec2(1, 0)), 9999.0f);
    EXPECT_EQ(elUIItem::navigationCost(elVec2(), elVec2(), elVec2(1, 0)), 9999.0f);
    // With these three masks the result is exactly the second mask.
    EXPECT_EQ(elUIItem::heldMask(0x3, 0x41, 0xC0), 0x41u);
}

TEST_F(InputTest, NearestNavigationPicksTheCheapestCandidateAhead) {
    struct Case {
        std::vector<elVec2> places;  // item 0 first: it starts with the focus
        uint32_t direction;
        int32_t mode;
        bool wraps;
        int32_t expected;  // id focused afterwards
    } cases[] = {
        {{{0, 0}, {100, 0}, {50, 60}}, 0x200, 0, false, 1},
        {{{0, 0}, {0, 50}, {0, 50}}, 0x80, 0, false, 1},     // equal costs: the earlier
        {{{0, 0}, {-50, 0}}, 0x200, 0, false, 0},            // behind: never
        {{{0, 0}, {0, -50}}, 0x200, 3, false, 1},            // mode 3: right is up
        {{{0, 0}, {30, 0}}, 0x40, 0, false, 0},              // level: not ahead
        {{{0, 500}, {0, 100}, {0, 300}}, 0x80, 0, true, 1},  // wraps to the top
        {{{0, 0}, {100, 0}}, 0x200, 1, false, 0},            // explicit: no neighbour
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(n);
        // Clears the previous case's children so the ids and focus start over.
        parent->removeAllChildren();
        std::vector<elSSP<elUIItem>> items;
        for (const elVec2& p : cases[n].places) {
            items.push_back(item(p.x, p.y, 10, 10, int32_t(items.size())));
            items.back()->navigationMode = cases[n].mode;
            if (cases[n].wraps) items.back()->flags |= elUIItemFlag::wraps;
            parent->addChild(items.back().get());
        }
        // Item 0 is focused directly. The move then starts from it, and the expected id is read
        // back through the parent.
        items[0]->setState(kUIStateFocused, -1);
        items[0]->navigate(cases[n].direction, 0);
        EXPECT_EQ(focused()->id, cases[n].expected);
    }
}

TEST_F(InputTest, ExplicitAndGridNavigation) {
    // Two rows, y 0 and y 100. The lower row's second item sits at x 90 rather than 100, so the
    // nearest-column choice is visible.
    std::vector<elSSP<elUIItem>> items = siblings({{0, 0}, {100, 0}, {0, 100}, {90, 100}});
    for (auto& i : items) {
        i->navigationMode = 2;
        i->flags &= ~elUIItemFlag::wraps;
    }
    items[0]->setState(kUIStateFocused, -1);
    // Grid: down to the nearest row, then the nearest column in it.
    items[1]->takeFocus();
    // From (100,0) the nearest row below is y 100. Within it, x 90 is nearer than x 0, so id 3
    // takes the focus.
    items[1]->navigate(0x80, 0);
    EXPECT_EQ(focused()->id, 3);
    // No row below and no wrap: nothing moves; with wrap the top row is taken.
    items[3]->navigate(0x80, 0);
    EXPECT_EQ(focused()->id, 3);
    items[3]->flags |= elUIItemFlag::wraps;
    // Wrapping goes back to the top row, where x 100 is nearest to 90, so id 1 takes the focus.
    items[3]->navigate(0x80, 0);
    EXPECT_EQ(focused()->id, 1);

    // Explicit neighbours: the named item, when it may take the focus.
    items[1]->navigationMode = 1;
    // In explicit mode slot 2 names item 0 as the neighbour reached by 0x100.
    items[1]->neighbourIds[2] = 0;
    items[0]->flags &= ~elUIItemFlag::enabled;
    items[1]->navigate(0x100, 0);
    EXPECT_EQ(focused()->id, 1) << "a disabled neighbour is passed over";
    items[0]->flags |= elUIItemFlag::enabled;
    // Only now does item 0 get a focus sound. The earlier focus changes named none, so the single
    // recorded sound proves it plays exactly once on the explicit move.
    items[0]->focusSound.setName("ui/menunav/focus");
    items[1]->navigate(0x100, 0);
    EXPECT_EQ(focused()->id, 0);
    EXPECT_EQ(audio.played, std::vector<std::string>{"ui/menunav/focus"});
}

TEST_F(InputTest, APointerHoversFocusesPressesAndLeaves) {
    std::vector<elSSP<elUIItem>> items = siblings({{0, 0}, {100, 0}});
    items[0]->size = elVec2(50, 20);
    items[0]->activateSound.setName("ui/menunav/accept");
    items[0]->hoverSound.setName("ui/menunav/hover");
    items[0]->flags |= elUIItemFlag::rumble;
    int32_t player = -1;

    // (30,5) lies inside the 50 by 20 box at the origin, so item 0 is hovered and the rumble flag
    // buzzes the pad once.
    pad.pointAt(30, 5);
    EXPECT_EQ(parent->updatePointers(player), -1);
    EXPECT_EQ(items[0]->state, kUIStateFocused) << "hover focuses";
    EXPECT_EQ(items[0]->hoverMask, 1u);
    EXPECT_EQ(pad.rumbles, 1);

    pad.press(1);
    EXPECT_EQ(parent->updatePointers(player), 0);
    EXPECT_EQ(player, 0);
    EXPECT_EQ(items[0]->state, kUIStatePressed);
    // Settling keeps button 1 held without a fresh press, and the item is still reported.
    pad.settle();
    EXPECT_EQ(parent->updatePointers(player), 0) << "still held: still reported";
    EXPECT_EQ(audio.played, (std::vector<std::string>{"ui/menunav/hover", "ui/menunav/accept"}));

    // Letting go releases it through the update.
    pad.held = 0;
    // The release is picked up by the update, not by updatePointers. It restores the normal state
    // and clears pressSource.
    parent->update(0.1f);
    EXPECT_EQ(items[0]->state, kUIStateNormal);
    EXPECT_EQ(items[0]->pressSource, 0);

    // Leaving: the focus goes, unless the item holds it. On the edge is outside.
    items[0]->setState(kUIStateFocused, -1);
    // (50,10) lies exactly on the right edge of the 50 wide box and counts as outside, so hover
    // and focus are dropped.
    pad.pointAt(50, 10);
    parent->updatePointers(player);
    EXPECT_EQ(items[0]->state, kUIStateNormal);
    EXPECT_EQ(items[0]->hoverMask, 0u);
    items[0]->flags2 |= elUIItemFlag2::holdsFocus;
    pad.pointAt(30, 5);
    parent->updatePointers(player);
    // With holdsFocus set, the item keeps its focus when the pointer leaves.
    pad.pointAt(300, 10);
    parent->updatePointers(player);
    EXPECT_EQ(items[0]->state, kUIStateFocused);
}

TEST_F(InputTest, AlphaDecidesWhetherAnItemTakesInput) {
    std::vector<elSSP<elUIItem>> items = siblings({{0, 0}});
    items[0]->size = elVec2(50, 20);
    // Button 4 is among the pressed bits 1 | 4, so the button pass can match this item.
    items[0]->buttonMask = 4;
    struct Case {
        float alpha;
        bool pointer, buttons;
    } cases[] = {{0.0f, false, false},
                 {-0.5f, true, false},
                 {0.05f, true, false},
                 {0.1f, true, true},
                 {0.2f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        // Each case starts detached, unpressed and on a fresh device, so nothing carries over from
        // the previous alpha.
        items[0]->detach();
        items[0]->setState(kUIStateNormal, -1);
        items[0]->pressSource = 0;
        items[0]->setAlpha(c.alpha);
        pad = FakeInputDevice();
        pad.pointAt(30, 5);
        pad.press(1 | 4);
        int32_t player = -1;
        EXPECT_EQ(parent->updatePointers(player) == 0, c.pointer);
        // pressSource is cleared between the two passes so the pointer's press does not count in
        // the button test.
        items[0]->pressSource = 0;
        // The cases show the cut-offs. Zero alpha takes nothing. Any other alpha, even negative,
        // takes the pointer. Buttons need at least 0.1, so 0.05 fails and 0.1 passes.
        EXPECT_EQ(parent->updateButtons(player) == 0, c.buttons);
    }
}

TEST_F(InputTest, ButtonsActivateWithoutFocusAndAnAnsweringChildUnfocusesTheRest) {
    std::vector<elSSP<elUIItem>> items = siblings({{0, 0}, {100, 0}});
    items[1]->buttonMask = 0x10;
    items[0]->setState(kUIStateFocused, -1);
    // Both the parent and item 0 are focused beforehand, so the press can be seen clearing them.
    parent->setState(kUIStateFocused, -1);
    items[0]->setState(kUIStateFocused, -1);
    int32_t player = -1;
    EXPECT_EQ(parent->updateButtons(player), -1) << "no buttons of any item pressed";

    pad.press(0x10);
    // Only item 1 has button 0x10 in its mask. Its id comes back although it never had the focus.
    EXPECT_EQ(parent->updateButtons(player), 1);
    EXPECT_EQ(items[1]->state, kUIStatePressed) << "the answering child keeps its state";
    EXPECT_EQ(items[0]->state, kUIStateNormal);
    EXPECT_EQ(parent->state, kUIStateNormal);
    pad.settle();
    EXPECT_EQ(parent->updateButtons(player), 1) << "while held";
    pad.held = 0;
    // The release takes effect through the update. After it, no item answers and the result is -1
    // again.
    parent->update(0.0f);
    EXPECT_EQ(parent->updateButtons(player), -1);
}

}  // namespace
