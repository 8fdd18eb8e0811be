/*
 * Drives gaLevelTutorials with messages that a level script makes from Lua tables, and checks
 * their life cycle, text choice, placement, arrows, images, dynamic targets and limits. The
 * fixture starts the level script host with an empty defines file and a done() callback that
 * counts its calls. It puts the shared input manager in touch mode with no inverted thrust and no
 * touches, and restores that afterwards. add() assigns a table to the global t, passes it to
 * addFromScript and returns the newest message. Each update() moves every message on by one step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/presentation/gaLevelTutorials.h"
#include "game/world/gaLevelObject.h"
#include "tests/game/presentation/hudFixture.h"
#include "tests/support/heapExhaustion.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Tutorial tables made by a level script; its callback counts its calls in "calls".
struct TutorialTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        files.add("scripts/defines.luac", "");
        host = gaLevelScriptHost::instance();
        host->init();
        // done() adds one to calls, which global("calls") reads back, so a test can count
        // completion callbacks.
        run("calls = 0 function done() calls = calls + 1 end");
        input = gaInputManager::instance();
        input->padMode = 0;
        input->invertThrust = 0;
        input->touches.clear();
    }
    void TearDown() override {
        tutorials.reset();
        input->padMode = input->invertThrust = 0;
        input->touches.clear();
        host->release();
        HudFixture::TearDown();
    }
    void run(const std::string& text) {
        ASSERT_TRUE(host->getContext()->runBuffer(text.data(), text.size(), "test"));
    }
    // Adds the message of a table given in Lua.
    gaTutorialMessage& add(const std::string& table) {
        run("t = " + table);
        tutorials->addFromScript(host->getContext()->getGlobal("t"));
        // Returning the message itself rather than its vector slot keeps the reference good across
        // later adds, until the message is removed.
        return *tutorials->getMessages().back();
    }
    float global(const char* name) { return host->getContext()->getGlobal(name).toNumber(); }
    bool showsText(const gaTutorialMessage& m, const char16_t* text) {
        return holdsText(*m.textSprite, gaUIScale::getFont(3), text);
    }

    gaLevelScriptHost* host = nullptr;
    gaInputManager* input = nullptr;
    std::unique_ptr<gaLevelTutorials> tutorials = std::make_unique<gaLevelTutorials>();
};

TEST_F(TutorialTest, AMessageGoesByItselfCallsBackAtTheEndOfItsHidingStepAndGoesNext) {
    gaTutorialMessage& m =
        add("{text = 'TutText', type = 2, time = 0.05, "
            "completedCallback = 'done'}");
    EXPECT_EQ(m.state, gaTutorialMessage::kShowing);
    EXPECT_TRUE(m.textSprite->visible);
    // Each row is the state after one more update. A state of -1 marks the update after which the
    // message is gone and its pointer must not be read.
    const struct {
        int32_t state;
        float calls;
        size_t messages;
    } timeline[] = {
        {gaTutorialMessage::kShown, 0, 1},   // shown at once, 1/30 s of its time gone
        {gaTutorialMessage::kHiding, 0, 1},  // its time is out
        {gaTutorialMessage::kDone, 1, 1},    // hidden: the callback runs now
        {-1, 1, 0},                          // deleted
    };
    for (const auto& t : timeline) {
        // The pointer is taken before the update so that the state can be read after it, as long
        // as the message was not deleted.
        const gaTutorialMessage* message =
            tutorials->getMessages().empty() ? nullptr : tutorials->getMessages()[0].get();
        tutorials->update();
        if (t.state >= 0) {
            ASSERT_EQ(tutorials->getMessages().size(), 1u);
            EXPECT_EQ(message->state, t.state);
        }
        EXPECT_EQ(global("calls"), t.calls);
        EXPECT_EQ(tutorials->getMessages().size(), t.messages);
    }
    // Once done() has run, no callback name is left pending.
    EXPECT_EQ(tutorials->getPendingCallback()[0], 0);
}

TEST_F(TutorialTest, ATapMessageGoesAtExactlyOneTouchAndOthersStay) {
    gaTutorialMessage& tap = add("{text = 'TutText', type = 1}");
    gaTutorialMessage& stays = add("{text = 'TutText'}");
    gaTutorialMessage& untimed = add("{text = 'TutText', type = 2}");
    // Three updates with two touches leave the tap message shown; a single touch then starts its
    // hiding.
    input->touches = {elVec2(1, 1), elVec2(2, 2)};
    for (int i = 0; i < 3; ++i) tutorials->update();
    EXPECT_EQ(tap.state, gaTutorialMessage::kShown) << "two points are no tap";
    input->touches = {elVec2(1, 1)};
    tutorials->update();
    EXPECT_EQ(tap.state, gaTutorialMessage::kHiding);
    // Sixty more updates let the tap message finish and be deleted. The other two remain, so their
    // references stay good.
    for (int i = 0; i < 60; ++i) tutorials->update();
    ASSERT_EQ(tutorials->getMessages().size(), 2u);
    EXPECT_EQ(stays.state, gaTutorialMessage::kShown);
    EXPECT_EQ(untimed.state, gaTutorialMessage::kShown) << "a timed message without time stays";
    EXPECT_EQ(global("calls"), 0) << "no callback named";
}

TEST_F(TutorialTest, RemoveTakesTheFirstOfAnIdAndClearTakesAllWithoutCallbacks) {
    add("{text = 'TutText', id = 'a', completedCallback = 'done'}");
    add("{text = 'TutText', id = 'b'}");
    add("{text = 'TutText', id = 'a'}");
    // An unknown id removes nothing.
    tutorials->remove("none");
    EXPECT_EQ(tutorials->getMessages().size(), 3u);
    // Only the first 'a' goes, and the rest keep their order: 'b', then the later 'a'.
    tutorials->remove("a");
    ASSERT_EQ(tutorials->getMessages().size(), 2u);
    EXPECT_EQ(tutorials->getMessages()[0]->getId().getString(), std::string("b"));
    EXPECT_EQ(tutorials->getMessages()[1]->getId().getString(), std::string("a"));
    // Neither remove() nor clear() runs a completion callback: the removed 'a' named done, yet
    // calls stays 0.
    tutorials->clear();
    tutorials->update();
    EXPECT_TRUE(tutorials->getMessages().empty());
    EXPECT_EQ(global("calls"), 0);
}

TEST_F(TutorialTest, TextFollowsTheInputAndKeepsItsLookWhenRebuilt) {
    gaTutorialMessage& m = add("{text = 'TutText', altText = 'TutPad', invertText = 'TutInvert'}");
    // 'TutText' reads as "Tap AB" with touch input and no inversion.
    EXPECT_TRUE(showsText(m, u"Tap AB"));
    tutorials->update();
    // Hidden and at half alpha before the rebuilds, which must keep both.
    m.setVisible(false);
    m.setAlpha(0.5f);
    const struct {
        bool pad, inverted;
        const char16_t* text;
    } cases[] = {{false, true, u"Inverted"}, {true, true, u"Pad \x04"}, {false, false, u"Tap AB"}};
    for (const auto& c : cases) {
        tutorials->refreshTexts(c.pad, c.inverted);
        EXPECT_TRUE(showsText(m, c.text)) << c.pad << c.inverted;
        EXPECT_EQ(m.textSprite->colour.w, 0.5f);
        EXPECT_FALSE(m.textSprite->visible);
        EXPECT_EQ(m.shadowSprite->colour, elVec4(0, 0, 0, 0.5f));
    }
    tutorials->refreshTexts(true, false);
    EXPECT_EQ(m.text, u"Pad \x04") << "the escape became the A button glyph";
    EXPECT_NE(m.buttonSprite->children.get(), nullptr) << "the glyph comes from the button font";
    EXPECT_EQ(view().visuals.size(), 4u) << "the old text sprites left the view";
}

TEST_F(TutorialTest, PlacementCentresWrapsAndKeepsTheBlockOnScreen) {
    gaTutorialMessage& centred = add("{text = 'TutText'}");
    // With no screenPos the message sits at the screen centre, its shadow 4 scaled pixels down and
    // to the right and drawn just under it.
    EXPECT_EQ(centred.position, elVec2(kWidth / 2.0f, kHeight / 2.0f));
    EXPECT_EQ(centred.textSprite->drawOrder, 10);
    EXPECT_EQ(centred.shadowSprite->drawOrder, 9);
    const float s = gaUIScale::get();
    EXPECT_EQ(centred.shadowSprite->position,
              elVec2(kWidth / 2.0f + 4 * s, kHeight / 2.0f + 4 * s));

    // A long text at the top edge moves down by half its block; at the bottom, up.
    elVisual2d probe;
    elVec2 size;
    // Laying the long text out at the narrower width, half the screen less one, gives its height,
    // which gaUIScale turns into screen units.
    gaUIScale::getFont(3)->layoutText(size,
                                      u"ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH "
                                      u"ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH "
                                      u"ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH ABCDEFGH "
                                      u"ABCDEFGH",
                                      &probe, nullptr, elVec2(), 1, 1, kWidth / 2.0f - 1, -1, 0, 0);
    const float block = size.y * gaUIScale::getVec2().y;
    ASSERT_GT(size.y, 40.0f) << "the text wraps at the narrower side";
    const gaTutorialMessage& top = add("{text = 'TutLong', screenPos = {0.5, 0}}");
    // At the top edge a middle-aligned block moves down until its top is on screen, centre at
    // block/2. At the bottom edge its centre sits block/2 above the last row, kHeight - 1.
    EXPECT_FLOAT_EQ(top.position.y, block / 2.0f);
    const gaTutorialMessage& bottom = add("{text = 'TutLong', screenPos = {0.5, 1}}");
    EXPECT_FLOAT_EQ(bottom.position.y, kHeight - 1 - block / 2.0f);
    const gaTutorialMessage& topAligned =
        add("{text = 'TutLong', screenPos = {0.5, 0}, VAlign = 0}");
    EXPECT_EQ(topAligned.position.y, 0.0f) << "only a middle-aligned block is moved";
}

TEST_F(TutorialTest, ArrowsPointFromSourceToTargetAndHideWhenShort) {
    // All arrows start at the centre. 8 pixels to the right is too short to draw. Right, down and
    // up give angles 0, π/2 and 3π/2, with screen y growing downward.
    const struct {
        float toX, toY;
        bool shown;
        float angle;
    } cases[] = {
        {0.5f + 8.0f / kWidth, 0.5f, false, 0},
        {0.75f, 0.5f, true, 0},
        {0.5f, 0.75f, true, kPi / 2},
        {0.5f, 0.25f, true, 3 * kPi / 2},
    };
    for (const auto& c : cases) {
        const gaTutorialMessage& m =
            add("{text = 'TutText', arrowFromScreen = {0.5, 0.5}, arrowToScreen = {" +
                std::to_string(c.toX) + ", " + std::to_string(c.toY) + "}}");
        SCOPED_TRACE(testing::Message() << c.toX << ", " << c.toY);
        EXPECT_EQ(m.arrowLine->visible != 0, c.shown);
        EXPECT_EQ(m.arrowHead->visible != 0, c.shown);
        if (!c.shown) continue;
        // Arrow ends are rounded to whole pixels, halves upward.
        const elVec2 target(std::trunc(c.toX * kWidth + 0.5f), std::trunc(c.toY * kHeight + 0.5f));
        EXPECT_EQ(m.arrowLine->position, target);
        EXPECT_NEAR(m.arrowLine->angle, c.angle, 1e-5f);
        const float length = std::hypot(target.x - kWidth / 2.0f, target.y - kHeight / 2.0f);
        // The line is stretched along x to its length over 8, and across to the screen width over
        // 1024.
        EXPECT_FLOAT_EQ(m.arrowLine->scale.x, length / 8.0f);
        EXPECT_FLOAT_EQ(m.arrowLine->scale.y, (kWidth - 1) / 1024.0f);
        EXPECT_EQ(m.arrowHead->anchor, 3);
        EXPECT_EQ(m.arrowLine->anchor, 5);
    }
}

TEST_F(TutorialTest, AWorldPlacedTextBehindTheCameraHidesButKeepsItsArrowAndImage) {
    const gaTutorialMessage& m =
        add("{text = 'TutText', worldPos = {0, 0, 150}, arrowFromScreen = {0.1, 0.1}, "
            "arrowToScreen = {0.5, 0.5}, image = 'Picture', imagePos = {100, 200}, "
            "imageOffset = {10, 0}}");
    EXPECT_FALSE(m.textSprite->visible);
    EXPECT_FALSE(m.shadowSprite->visible);
    EXPECT_TRUE(m.arrowLine->visible);
    EXPECT_TRUE(m.imageSprite->visible);
    const float s = gaUIScale::get();
    // The image offset is scaled by gaUIScale and taken off x: 100 - 10s.
    EXPECT_EQ(m.imageSprite->position, elVec2(100 - 10 * s, 200));

    const gaTutorialMessage& onScreen = add("{text = 'TutText', worldPos = {0, 0, 0}}");
    EXPECT_TRUE(onScreen.textSprite->visible);
    // The world origin lands on the screen centre, floored to a whole pixel.
    EXPECT_EQ(onScreen.textSprite->position,
              elVec2(std::floor((kWidth - 1) / 2.0f), std::floor((kHeight - 1) / 2.0f)));
}

TEST_F(TutorialTest, ImagesFollowTheirObjectOrStayWhenItIsMissing) {
    auto marker = std::make_unique<gaLevelObject>();
    marker->name = "marker";
    marker->position = elVec3(0, 0, 0);
    gaLevelObject* object = marker.get();
    world.objects.push_back(std::move(marker));

    const gaTutorialMessage& follows =
        add("{text = 'TutText', image = 'Picture', imagePos = 'marker'}");
    // imagePos names the object called marker, which is at the origin, so the image sits on the
    // centre pixel.
    EXPECT_EQ(follows.imageSprite->position,
              elVec2(std::floor((kWidth - 1) / 2.0f), std::floor((kHeight - 1) / 2.0f)));
    const gaTutorialMessage& missing =
        add("{text = 'TutText', image = 'Picture', imagePos = 'nobody'}");
    // An unknown name leaves the image at (0, 0).
    EXPECT_EQ(missing.imageSprite->position, elVec2(0, 0));
    input->padMode = 1;
    tutorials->update();
    EXPECT_FALSE(follows.imageSprite->visible) << "images hide while the pad is used";

    // Clearing the world destroys the marker, and the next update must drop the image target
    // rather than read it.
    world.objects.clear();
    tutorials->update();
    EXPECT_EQ(follows.findImageTarget(), nullptr) << "a world that let go is never read";
    (void)object;
}

TEST_F(TutorialTest, DynamicTargetsKeepTheirDistanceFromTheShip) {
    auto marker = std::make_unique<gaLevelObject>();
    marker->name = "marker";
    gaLevelObject* object = marker.get();
    world.objects.push_back(std::move(marker));
    // The ship is at x = 1 and dynamicTarget at x = 11, 10 units apart along x.
    ship.position = elVec3(1, 0, 0);

    // Not inverted, the marker sits playerDist 5 behind the ship, away from the target: 1 - 5 =
    // -4. Inverted, it sits playerDistInvert 3 toward the target: 1 + 3 = 4. With activeDist 20
    // instead of 0 the marker goes inactive and its image hides.
    const struct {
        bool inverted;
        float activeDistance;
        elVec3 expected;
        bool active;
    } cases[] = {
        {false, 0, {-4, 0, 0}, true},  // behind the ship
        {true, 0, {4, 0, 0}, true},    // toward the target
        {false, 20, {-4, 0, 0}, false},
    };
    for (const auto& c : cases) {
        tutorials->clear();
        input->invertThrust = c.inverted;
        add("{text = 'TutText', image = 'Picture', imagePos = 'marker', dynamicTarget = "
            "{11, 0, 0}, playerDist = 5, playerDistInvert = 3, activeDist = " +
            std::to_string(c.activeDistance) + "}");
        EXPECT_TRUE(tutorials->isTargeted(object));
        tutorials->update();
        SCOPED_TRACE(testing::Message() << c.inverted << " " << c.activeDistance);
        EXPECT_NEAR((object->position - c.expected).length(), 0.0f, 1e-5f);
        EXPECT_EQ(object->active, c.active);
        EXPECT_EQ(tutorials->getMessages()[0]->imageSprite->visible != 0, c.active);
    }
    tutorials->clear();
    add("{text = 'TutText', image = 'Picture', imagePos = 'marker'}");
    EXPECT_FALSE(tutorials->getMessages().back()->dynamic);
    EXPECT_FALSE(tutorials->isTargeted(object)) << "only a dynamic message targets";
}

// Numbers a script gives that are not finite read as their defaults, and huge ones are held at a
// bound, so that no alignment, time or position becomes a value that cannot be converted or
// placed; an object a dynamic message moves stays in the level.
TEST_F(TutorialTest, NumbersThatAreNotUsableAreReadAsDefaultsOrBounded) {
    auto marker = std::make_unique<gaLevelObject>();
    marker->name = "marker";
    gaLevelObject* object = marker.get();
    world.objects.push_back(std::move(marker));
    const gaTutorialMessage& m = add(
        "{text = 'TutText', VAlign = 0/0, HAlign = 1e30, type = 2, time = 1/0,\n"
        " screenPos = {0/0, 1e30}, arrowFromScreen = {-1/0, 0.5}, arrowToWorld = {0/0, 0, 0},\n"
        " image = 'Picture', imagePos = 'marker', imageScale = {1e30, 0/0}, imageRotation = 1/0,\n"
        " dynamicTarget = {0/0, 1/0, -1/0}, playerDist = 1e30, activeDist = 0/0}");
    // A NaN VAlign reads as its default 1, an HAlign of 1e30 is held at 1000000, and an infinite
    // time reads as -1.
    EXPECT_EQ(m.vAlign, 1);
    EXPECT_EQ(m.hAlign, 1000000);
    EXPECT_EQ(m.type, 2);
    EXPECT_EQ(m.time, -1.0f);
    // Three updates move the marker and place the sprites from these inputs, and every coordinate
    // must come out finite.
    for (int i = 0; i < 3; ++i) tutorials->update();
    for (float v :
         {object->position.x, object->position.y, object->position.z, m.textSprite->position.x,
          m.textSprite->position.y, m.imageSprite->position.x, m.imageSprite->position.y}) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

// With the sprites' and glyphs' pools and the heap exhausted, a message goes without the parts it
// cannot make, and every step, rebuild and removal works on what it has.
TEST_F(TutorialTest, AMessageWithoutMemoryForItsSpritesGoesWithoutThem) {
    auto marker = std::make_unique<gaLevelObject>();
    marker->name = "marker";
    world.objects.push_back(std::move(marker));
    run("t = {text = 'TutText', worldPos = {0, 0, 0}, arrowFromWorld = {1, 1, 0},\n"
        " arrowToScreen = {0.5, 0.5}, image = 'Picture', imagePos = 'marker',\n"
        " dynamicTarget = 'marker', playerDist = 2}");
    const elScriptValue table = host->getContext()->getGlobal("t");
    // Reading the table once leaves the script state what reading it again needs.
    tutorials->addFromScript(table);
    tutorials->clear();
    {
        // HeapExhaustion keeps the heap and both sprite pools drained for this block only. Its end
        // gives the memory back, which the message added after the block relies on.
        HeapExhaustion full;
        full.drainPool<elVisual2d>();
        full.drainPool<elVisual2d::child>();
        tutorials->addFromScript(table);
        ASSERT_EQ(tutorials->getMessages().size(), 1u);
        const gaTutorialMessage& m = *tutorials->getMessages().back();
        // The message still exists; only the sprites it could not make are null, and every call
        // below must cope with that.
        EXPECT_FALSE(m.textSprite);
        EXPECT_FALSE(m.arrowLine);
        EXPECT_FALSE(m.imageSprite);
        tutorials->update();
        tutorials->refreshTexts(true, false);
        tutorials->setVisible(false);
        tutorials->update();
        tutorials->clear();
    }
    const gaTutorialMessage& m = add("{text = 'TutText', image = 'Picture', imagePos = {5, 5}}");
    EXPECT_TRUE(m.textSprite && m.imageSprite);
}

// A level shows a bounded number of messages; more are not made.
TEST_F(TutorialTest, TheManagerHoldsABoundedNumberOfMessages) {
    run("t = {text = 'TutText'}");
    for (int i = 0; i < gaTutorialManager::kMaxMessages + 5; ++i) {
        // isFull turns true exactly at kMaxMessages, and the adds past that are dropped.
        EXPECT_EQ(tutorials->isFull(), i >= gaTutorialManager::kMaxMessages);
        tutorials->addFromScript(host->getContext()->getGlobal("t"));
    }
    EXPECT_EQ(tutorials->getMessages().size(), size_t(gaTutorialManager::kMaxMessages));
}

TEST_F(TutorialTest, CallbackNamesKeepRoomForTheirTerminator) {
    const std::string longName(200, 'f');
    const gaTutorialMessage& m = add("{text = 'TutText', completedCallback = '" + longName + "'}");
    // A 200-character name keeps its first 127 characters, and a name of exactly 127 fits whole.
    EXPECT_EQ(std::string(m.completionCallback), longName.substr(0, 127));
    const gaTutorialMessage& exact =
        add("{text = 'TutText', completedCallback = '" + longName.substr(0, 127) + "'}");
    EXPECT_EQ(std::string(exact.completionCallback).size(), 127u);
}

}  // namespace
