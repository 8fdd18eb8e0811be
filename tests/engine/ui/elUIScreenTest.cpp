/*
 * Drives an elUIScreen of plain 10 x 10 items through timed updates, with injected pad input and
 * recorded sounds. It covers colour fades and scale pulses, focus moving on a held direction with
 * its repeat delay, activations repeating as an item's flags say, focus on adding and clearing,
 * and live-edit parameters arriving through an OwnerLink. Updates step 1/30 s unless a test passes
 * its own time. activations() settles every pad after each update, so a press counts on one update
 * while its button stays held.
 */
#include <gtest/gtest.h>

#include "engine/ui/elUIManager.h"
#include "engine/ui/elUIScreen.h"
#include "tests/engine/tools/capturedSceneLink.h"
#include "tests/engine/ui/ownerLink.h"
#include "tests/engine/ui/uiFixture.h"

namespace {

elSSP<elUIItem> item(float x, float y, int32_t id) {
    elSSP<elUIItem> made(new elUIItem(kUIItemPlain, x, y, 10, 10));
    made->id = id;
    return made;
}

struct ScreenTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_NE(elUIManager::ensure(), nullptr);
        // Sound is switched on so that activations reach the recording audio the sound test
        // counts.
        elUIManager::get()->setSound(true);
        screen = new elUIScreen(view.get(), 5);
    }
    // Runs updates; the ids they return, -1 left out, with the update number of each.
    std::vector<int> activations(int updates) {
        std::vector<int> at;
        for (int u = 1; u <= updates; ++u) {
            // Settling after each update clears new presses, so later updates see only held
            // buttons, which is what the repeats wait on.
            if (screen->update(1.0f / 30.0f) != -1) at.push_back(u);
            for (FakeInputDevice& d : input.devices) d.settle();
        }
        return at;
    }

    elSSP<elViewport> view{new elViewport(elInstance("screen"), 0, 16, 0, 0)};
    elSSP<elUIScreen> screen;
    // A reference to player 0's device, so assigning a fresh FakeInputDevice to pad resets that
    // device in place.
    FakeInputDevice& pad = input.devices[0];
};

TEST_F(ScreenTest, AFadeEndsExactlyOnItsColour) {
    elSSP<elUIItem> a = item(0, 0, 1);
    screen->addItem(a.get());
    elUIScreenFade& fade = screen->fades[0];
    fade.fromColour = elVec4(1, 1, 1, 1);
    fade.toColour = elVec4(0, 0, 0, 1);
    fade.groupMask = -1;
    // A 1 s fade stepped by 0.25 s: red falls 0.25 a step and the last step lands on 0.0 exactly,
    // both on the item and on the screen's own colour, since group mask -1 reaches everything.
    fade.duration = fade.remaining = 1.0f;
    for (const float expected : {0.75f, 0.5f, 0.25f, 0.0f}) {
        screen->update(0.25f);
        EXPECT_EQ(a->colour.x, expected);
        EXPECT_EQ(screen->colour.x, expected);
    }
    EXPECT_EQ(fade.remaining, 0.0f);

    // A group fade reaches only its group.
    elSSP<elUIItem> b = item(0, 0, 2);
    b->groupMask = 2;
    screen->addItem(b.get());
    // White to red over 0.5 s on group 2 only. One 0.5 s step ends it, so b's green is 0, while a,
    // outside group 2, keeps the 0 red left by the first fade.
    screen->fades[1] = {elVec4(1, 1, 1, 1), elVec4(1, 0, 0, 1), 2, 0.5f, 0.5f};
    screen->update(0.5f);
    EXPECT_EQ(b->colour.y, 0.0f);
    EXPECT_EQ(a->colour.x, 0.0f);
}

TEST_F(ScreenTest, PulsesSwingAboutOneAndCanStopWhereTheSineCrosses) {
    elSSP<elUIItem> a = item(0, 0, 1);
    screen->addItem(a.get());
    // Period 4 s. After 1 s, a quarter period, the sine is 1 and the scale is 1 + 0.1 = 1.1. At 3
    // s the sine is -1 and the scale is 0.9.
    screen->pulses[0] = {0.1f, 0.1f, -1, 4.0f, 0.0f, 0};
    screen->update(1.0f);
    EXPECT_FLOAT_EQ(a->scale.x, 1.1f);
    screen->update(2.0f);
    EXPECT_FLOAT_EQ(a->scale.x, 0.9f);

    // Period 2 s with the last field 1. At 0.5 s the scale peaks at 1.2. At 1 s the sine crosses
    // zero, so the pulse stops with the scale exactly 1 and its period reset to 0.
    screen->pulses[0] = {0.2f, 0.0f, -1, 2.0f, 0.0f, 1};
    screen->update(0.5f);
    EXPECT_FLOAT_EQ(a->scale.x, 1.2f);
    screen->update(0.5f);
    EXPECT_EQ(a->scale.x, 1.0f) << "stopped on passing half the period";
    EXPECT_EQ(screen->pulses[0].period, 0.0f);
}

TEST_F(ScreenTest, AHeldDirectionMovesTheFocusAtOnceAfter20UpdatesThenEvery10) {
    std::vector<elSSP<elUIItem>> row;
    for (int i = 0; i < 6; ++i) {
        row.push_back(item(float(i) * 100, 0, i));
        row.back()->flags &= ~elUIItemFlag::wraps;
        screen->addItem(row.back().get());
    }
    // Nothing has the focus: a direction focuses the lowest focusable id.
    pad.directionsPressed = 0x200;
    activations(1);
    EXPECT_EQ(screen->getFocused()->id, 0);

    pad.press(0x200);
    std::vector<int> moves;
    int32_t focusedId = 0;
    for (int u = 1; u <= 45; ++u) {
        screen->update(1.0f / 30.0f);
        pad.settle();
        // The index is held at 5, so the check never reads past the row once the last item has the
        // focus.
        if (row[size_t(focusedId + 1 < 6 ? focusedId + 1 : 5)]->state == kUIStateFocused) {
            ++focusedId;
            moves.push_back(u);
        }
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 21, 31, 41}));
    // Moves at updates 1, 21, 31 and 41 leave item 4 focused. Releasing for one update and
    // pressing again restarts the delay, so item 5 is focused on the first update.
    pad.held = 0;
    screen->update(1.0f / 30.0f);
    pad.press(0x200);
    screen->update(1.0f / 30.0f);
    EXPECT_EQ(row[5]->state, kUIStateFocused) << "a new press moves at once again";
}

TEST_F(ScreenTest, ADirectionOnAnEmptyScreenFocusesNothing) {
    pad.directionsPressed = 0x80;
    EXPECT_EQ(screen->update(0.0f), -1);
    EXPECT_EQ(screen->getFocused(), nullptr);
}

TEST_F(ScreenTest, ActivationsRepeatAsTheItemsFlagsSay) {
    struct Case {
        uint8_t flags, flags2;
        std::vector<int> at;
    } cases[] = {
        {0x0F, 0x02, {1}},
        {0x0F, 0x0A, {1, 21, 31, 41}},
        {0x2F, 0x0A, {1, 21, 25, 29, 33, 37, 41, 45}},
        {0x1F, 0x0A, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        screen->clear();
        elSSP<elUIItem> button = item(0, 0, 4);
        button->buttonMask = 0x4;
        button->flags = c.flags;
        button->flags2 = c.flags2;
        button->activateSound.setName("ui/menunav/accept");
        screen->addItem(button.get());
        audio.played.clear();
        // A fresh device clears the buttons held over from the previous case.
        pad = FakeInputDevice();
        pad.press(0x4);
        // With 0x10 in flags the item fires on every update, so the run stops at 8. Otherwise it
        // runs 3 updates past the last expected activation, to show that none follow.
        const std::vector<int> at = activations(c.flags & 0x10 ? 8 : int(c.at.back()) + 3);
        EXPECT_EQ(at, c.at);
        // The press plays the sound, every repeat too unless it repeats every update.
        EXPECT_EQ(audio.played.size(), c.flags & 0x10 ? 1u : c.at.size());
        // Releasing and running one more update leaves no held press for the next case's clear()
        // and new button.
        pad.held = 0;
        activations(1);
    }
}

TEST_F(ScreenTest, AnItemThatHoldsFocusIsFocusedWhenAddedToAScreenWithoutFocus) {
    elSSP<elUIItem> a = item(0, 0, 1);
    elSSP<elUIItem> b = item(100, 0, 2);
    a->flags2 |= elUIItemFlag2::holdsFocus;
    b->flags2 |= elUIItemFlag2::holdsFocus;
    screen->addItem(a.get());
    screen->addItem(b.get());
    // Only the first item that holds focus takes it; b arrives on a screen that already has a
    // focused item.
    EXPECT_EQ(a->state, kUIStateFocused);
    EXPECT_EQ(b->state, kUIStateNormal);
    EXPECT_EQ(a->depth + screen->getRoot()->depth, a->layerDepth());
    screen->focusById(2);
    EXPECT_EQ(screen->getFocused(), b.get());
    screen->clear();
    EXPECT_EQ(screen->getFocused(), nullptr);
    EXPECT_TRUE(screen->getRoot()->getChildren().empty());
}

TEST_F(ScreenTest, AnActivationHeldBackUntilItsRepeatLeavesNoResult) {
    elSSP<elUIItem> button = item(0, 0, 4);
    button->buttonMask = 0x4;
    button->flags = 0x0F;
    button->flags2 = 0x0A;
    screen->addItem(button.get());
    pad.press(0x4);
    EXPECT_EQ(screen->update(1.0f / 30.0f), 4);
    EXPECT_EQ(screen->getResult(), 4);
    EXPECT_EQ(screen->getResultPlayer(), 0);
    // The next update falls inside the repeat delay, returns -1 and resets the result, so
    // getResult reflects the latest update only.
    pad.settle();
    EXPECT_EQ(screen->update(1.0f / 30.0f), -1);
    EXPECT_EQ(screen->getResult(), -1);
}

// The tool's changes reach the screen through the link its owner gave it; a screen that goes
// takes its parameters off the link.
TEST_F(ScreenTest, TheLinkColoursTheTreeAndSwitchesTheOwnPlacement) {
    CapturedSceneLink scene;
    elSSP<OwnerLink<elUIScreen>> link(new OwnerLink<elUIScreen>("menu"));
    // The link is given to the screen when it is made, and its owner is set after, so SET lines
    // reach the screen only from then on.
    screen = new elUIScreen(view.get(), 5, link.get());
    link->owner = screen.get();
    elSSP<elUIItem> a = item(0, 0, 1);
    screen->addItem(a.get());
    // A SET on the link's name colours the items under the screen: 0 1 0 1 makes a green.
    EXPECT_TRUE(scene.handleLine("SET menu Colour 0 1 0 1"));
    EXPECT_EQ(scene.take(), "OK\r\n;");
    EXPECT_EQ(a->colour.x, 0.0f);
    EXPECT_EQ(a->colour.y, 1.0f);
    // Once the screen has a placement of its own, setLinkTransform writes the translation row into
    // it.
    screen->ownPlacement = new elUIPlacement();
    elMatrix34 moved;
    moved.rows[3] = elVec3(1, 2, 3);
    screen->setLinkTransform(moved);
    EXPECT_EQ(screen->ownPlacement->transform.rows[3].z, 3.0f);
    EXPECT_TRUE(scene.handleLine("GET menu Render_In_3D"));
    EXPECT_EQ(scene.take(), "1\r\n:OK\r\n;");
    // Render_In_3D 1 hands the screen's own placement to its items, and 0 takes it off them again.
    scene.handleLine("SET menu Render_In_3D 1");
    EXPECT_EQ(a->placement.get(), screen->ownPlacement.get());
    scene.handleLine("SET menu Render_In_3D 0");
    EXPECT_EQ(screen->renderIn3D, 0);
    EXPECT_FALSE(a->placement);
    scene.take();

    // The owner is cleared first, so nothing is forwarded to the screen being replaced. That
    // screen's release takes its parameters off the link, so a later SET is answered "Param not
    // found."
    link->owner = nullptr;
    screen = new elUIScreen(view.get(), 5);
    EXPECT_TRUE(link->parameters.empty());
    scene.handleLine("SET menu Colour 1 1 1 1");
    EXPECT_EQ(scene.take(), "Param not found.\r\n;");
}

}  // namespace
