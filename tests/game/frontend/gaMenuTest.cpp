/*
 * Drives gaMenu through RowMenu, a menu of three buttons and a scroll bar, inside the menu
 * fixture. SetUp registers the menu and a counting state with the front manager, switches to the
 * menu and steps once so enter builds the items. Each test then feeds pad, pointer or touch input
 * through the fixture and calls step. It checks what RowMenu recorded (pressed ids, pulses, focus
 * changes) along with the focus, highlight, squash and state-switch results. TearDown calls exit,
 * so every test ends with the items released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/elVisual2d.h"
#include "game/core/gaUtils.h"
#include "game/frontend/gaMenu.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaMenuSelector.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScrollBar.h"
#include "tests/game/frontend/menuFixture.h"

namespace {

// A menu of three buttons in a row (ids 10, 11, 12; left to right linked both ways), a scroll
// bar (id 20) and a back item (the last button); records what it is told.
class RowMenu : public gaMenu {
public:
    // The buttons sit at x 400, 600 and 800 on y 800 with half-size 50, so button 10 covers 350 to
    // 450. The tap and pointer tests rely on these numbers.
    void enter() override {
        gaMenu::enter();
        for (int32_t i = 0; i < 3; ++i) {
            auto* button = new gaUILayeredItem("Common/YesIcon", "YesIcon", true, 10);
            button->id = 10 + i;
            button->halfSize = elVec2(50.0f, 50.0f);
            button->setPosition(400.0f + 200.0f * static_cast<float>(i), 800.0f);
            button->breathing = true;
            button->menuFlag = true;
            button->hoverScale = 1.1f;
            buttons[i] = button;
            addItem(button);
        }
        // Both directions are linked explicitly; there are no up or down links until a test adds
        // them.
        link(buttons[0].get(), kRight, buttons[1].get());
        link(buttons[1].get(), kRight, buttons[2].get());
        link(buttons[2].get(), kLeft, buttons[1].get());
        link(buttons[1].get(), kLeft, buttons[0].get());
        bar = new gaUIScrollBar(false, 0.0f, 200.0f);
        bar->id = 20;
        bar->setPosition(1800.0f, 700.0f);
        addItem(bar.get());
        // The back item is button 12, the one that pad B presses.
        backItem = buttons[2];
    }
    // The menu's own references to the buttons and the bar are dropped before the base exit runs.
    void exit() override {
        for (auto& button : buttons) button.release();
        bar.release();
        gaMenu::exit();
    }
    void onButton(int32_t id) override { pressed.push_back(id); }
    void onPulse(float value) override { pulses.push_back(value); }
    void onFocusChanged(gaUILayeredItem* item, bool byNavigation) override {
        focusLog.push_back(item != nullptr ? item->id : -1);
        lastByNavigation = byNavigation;
    }
    // The leaving test uses letGo to hold back the switch to another state.
    bool canLeave() override { return letGo; }
    int32_t focusedId() const { return focused ? focused->id : -1; }

    elSSP<gaUILayeredItem> buttons[3];
    elSSP<gaUIScrollBar> bar;
    std::vector<int32_t> pressed;
    std::vector<float> pulses;
    std::vector<int32_t> focusLog;
    bool lastByNavigation = false;
    bool letGo = true;
};

struct MenuTest : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        // The menu draws its pulse times from the game's random state: a fixed seed gives every
        // test the same times, whatever ran before it in the process.
        gameRandomState() = 1;
        front.registerState(&menu, "gaRowMenu");
        front.registerState(&other, "gaOther");
        front.setState(&menu);
        // Stepping once after setState lets the manager enter the menu. The sound list is then
        // cleared so each test sees only its own sounds.
        step();
        ASSERT_EQ(gaStateManager::currentState(), &menu);
        audio.played.clear();
    }
    void TearDown() override {
        // exit is called explicitly, releasing what enter built before the fixture tears down.
        menu.exit();
        MenuFixture::TearDown();
    }
    RowMenu menu;
    CountingState other;
};

TEST_F(MenuTest, KeysMoveTheFocusAlongTheMapWithARepeatDelay) {
    // Nothing focused, no anchor: the first press focuses the first item and does not move.
    pad().press(elInputButton::right);
    step();
    EXPECT_EQ(menu.focusedId(), 10);
    EXPECT_TRUE(menu.lastByNavigation);
    EXPECT_EQ(audio.played, std::vector<std::string>{"ui/menunav/focus"});
    // Held: no move until the repeat delay of 0.3 s (9 steps) has passed, then one move.
    int held = 0;
    while (menu.focusedId() == 10 && held < 30) {
        step();
        ++held;
    }
    EXPECT_EQ(menu.focusedId(), 11);
    EXPECT_GE(held, 9);
    EXPECT_LE(held, 10);
    // Clearing held lets the next press count as a new press rather than a held button.
    pad().held = 0;
    step();
    // Pressed again and again: a move on every press.
    for (int32_t expected : {12, 12}) {
        pad().press(elInputButton::right);
        step();
        pad().held = 0;
        EXPECT_EQ(menu.focusedId(), expected);
    }
    pad().press(elInputButton::left);
    step();
    EXPECT_EQ(menu.focusedId(), 11);
    // The highlight follows the focus: moving from 12 back to 11 clears 12's highlight.
    EXPECT_TRUE(menu.buttons[1]->highlighted);
    EXPECT_FALSE(menu.buttons[2]->highlighted);
    // Enter (pad A) activates the focused item with the press squash.
    pad().held = 0;
    pad().press(elInputButton::a);
    step();
    EXPECT_EQ(menu.pressed, std::vector<int32_t>{11});
    // The back key below gives the same squash minimum of 0.65.
    EXPECT_FLOAT_EQ(menu.buttons[1]->squashMinimum, 0.65f);
}

TEST_F(MenuTest, StickMovesOnlyBeyondItsThreshold) {
    struct StickPad : FakeInputDevice {
        elVec2 getStick(int32_t) override { return stick; }
        elVec2 stick;
    };
    struct StickInput : FakeInputManager {
        elInputDevice* getDevice(int32_t index) override {
            return index == 0 ? &stickPad : FakeInputManager::getDevice(index);
        }
        StickPad stickPad;
    };
    StickInput sticks;
    menu.link(menu.buttons[1].get(), gaMenu::kUp, menu.buttons[0].get());
    menu.link(menu.buttons[1].get(), gaMenu::kDown, menu.buttons[2].get());
    struct Case {
        elVec2 stick;
        int32_t focus;
    };
    // The stick threshold is strict: 0.3 on either axis leaves the focus on 11, while 0.31 moves
    // it. A positive y moves up to 10 and a negative y moves down to 12, through the links added
    // above.
    const Case cases[] = {
        {{0.3f, 0.0f}, 11},  {{-0.3f, 0.0f}, 11},  {{0.0f, 0.3f}, 11},
        {{0.31f, 0.0f}, 12}, {{-0.31f, 0.0f}, 10}, {{0.0f, -0.31f}, 12},
        {{0.0f, 0.31f}, 10}, {{0.5f, 0.5f}, 12},  // x is looked at first
    };
    for (const Case& c : cases) {
        // Each case starts from button 11 with the repeat timer at zero, so a stick past the
        // threshold moves at once.
        menu.focused = menu.buttons[1];
        menu.repeatTimer = 0.0f;
        sticks.stickPad.stick = c.stick;
        step();
        EXPECT_EQ(menu.focusedId(), c.focus) << c.stick.x << "," << c.stick.y;
    }
}

TEST_F(MenuTest, AFocusedItemWithoutANeighbourHandsOverToTheAnchor) {
    menu.focused = menu.buttons[0];
    menu.anchor = menu.buttons[0];
    pad().press(elInputButton::right);
    step();
    pad().held = 0;
    EXPECT_EQ(menu.focusedId(), 11);
    EXPECT_EQ(menu.anchor.get(), menu.buttons[1].get());
    // Item 12 has no right neighbour: navigation continues from the anchor (11), whose right
    // neighbour is 12 again.
    menu.focused = menu.buttons[2];
    // With the anchor set back to 10, the handover from 12 lands on 10's right neighbour, 11.
    menu.anchor = menu.buttons[0];
    pad().press(elInputButton::right);
    step();
    pad().held = 0;
    EXPECT_EQ(menu.focusedId(), 11);
    // A neighbour that is not focusable is not moved to.
    menu.buttons[2]->menuFlag = false;
    menu.focused = menu.buttons[1];
    // The repeat timer is zeroed so the press is not held back by a delay left over from earlier
    // moves.
    menu.repeatTimer = 0.0f;
    pad().press(elInputButton::right);
    step();
    pad().held = 0;
    EXPECT_EQ(menu.focusedId(), 11);
}

TEST_F(MenuTest, PointerHighlightsTheItemUnderItAndClearsTheKeyFocus) {
    menu.focused = menu.buttons[0];
    // x 600 is the centre of button 11, so the pointer takes the focus from 10 and moves the
    // highlight with it.
    pad().pointAt(600.0f, 800.0f);
    step();
    EXPECT_EQ(menu.focusedId(), 11);
    EXPECT_TRUE(menu.buttons[1]->highlighted);
    EXPECT_FALSE(menu.buttons[0]->highlighted);
    // The point (100, 100) lies outside every button.
    pad().pointAt(100.0f, 100.0f);
    audio.played.clear();
    step();
    EXPECT_EQ(menu.focusedId(), -1);
    EXPECT_TRUE(audio.played.empty()) << "no focus sound when the focus is cleared";
    // A disabled item does not take the pointer's focus.
    menu.buttons[2]->breathing = false;
    // The point (800, 800) is the centre of button 12, which has breathing switched off.
    pad().pointAt(800.0f, 800.0f);
    step();
    EXPECT_EQ(menu.focusedId(), -1);
}

TEST_F(MenuTest, TapsActivateButtonsMenuItemsAndTheRingOverridesThem) {
    struct Case {
        float x, y;
        std::vector<int32_t> ids;
    };
    // x 450 is exactly the right edge of button 10 (400 + 50), and edges are excluded. The scroll
    // bar tapped at its own position gives no id either.
    const Case cases[] = {
        {400.0f, 800.0f, {10}},
        {450.0f, 800.0f, {}},  // on the edge of the box
        {1000.0f, 100.0f, {}},
        {1800.0f, 700.0f, {}},  // a scroll bar is no tap target
    };
    for (const Case& c : cases) {
        menu.pressed.clear();
        tapAt(c.x, c.y);
        step();
        EXPECT_EQ(menu.pressed, c.ids) << c.x << "," << c.y;
    }
    // The tap on button 10 set its press time to 0.2.
    EXPECT_FLOAT_EQ(menu.buttons[0]->pressTime, 0.2f);

    // A menu item takes its index as id and is pressed by a tap.
    auto* sprite = new elVisual2d();
    // As the first entry of menuItems, the new item reports id 0 to onButton, and the tap starts
    // its press (pressState 1).
    menu.addMenuItem(new gaMenuItem(sprite, 1000.0f, 300.0f, 100.0f, 40.0f, 0.0f, 0.0f), true);
    menu.pressed.clear();
    tapAt(1020.0f, 310.0f);
    step();
    EXPECT_EQ(menu.pressed, std::vector<int32_t>{0});
    EXPECT_EQ(menu.menuItems[0]->pressState, 1);

    // The selector's inner ring (id 7) lies over button 10: the ring wins.
    menu.ensureSelector(7);
    // The ring's half-size is widened to 600 so that, centred on button 10, it covers the tap
    // point.
    menu.selector->getInnerRing()->halfSize = elVec2(600.0f, 600.0f);
    menu.selector->setPosition(400.0f, 800.0f);
    menu.pressed.clear();
    tapAt(400.0f, 800.0f);
    step();
    EXPECT_EQ(menu.pressed, std::vector<int32_t>{7});
    // A ring hit squashes the outer ring to 0.9, not to the 0.65 a button gets.
    EXPECT_FLOAT_EQ(menu.selector->getOuterRing()->squashMinimum, 0.9f);
    // Setting only the target alpha to zero is enough for the next tap to pass through to button
    // 10.
    menu.selector->targetAlpha = 0.0f;
    menu.pressed.clear();
    tapAt(400.0f, 800.0f);
    step();
    EXPECT_EQ(menu.pressed, std::vector<int32_t>{10}) << "a hidden ring is not hit";
}

TEST_F(MenuTest, DragsStartOnlyOnScrollBarsAndFollowTheFinger) {
    // The touch moves by 100 while held, so it does not count as a tap on button 10.
    holdAt(400.0f, 800.0f, true);
    step();
    holdAt(400.0f, 900.0f, false);
    step();
    EXPECT_TRUE(menu.pressed.empty()) << "a touch held on a button does nothing";
    release();
    step();

    // A hold on the bar reports id 20 at once and again after the move. Moving from 600 to 800
    // leaves the bar's value at 0.75.
    holdAt(1800.0f, 600.0f, true);
    step();
    EXPECT_EQ(menu.pressed, std::vector<int32_t>{20});
    holdAt(1800.0f, 800.0f, false);
    step();
    EXPECT_EQ(menu.pressed, (std::vector<int32_t>{20, 20}));
    EXPECT_FLOAT_EQ(menu.bar->getValue(), 0.75f);
    release();
    step();
    // Releasing the touch ends the drag.
    EXPECT_FALSE(menu.dragItem);
}

TEST_F(MenuTest, BackActivatesTheBackItem) {
    pad().press(elInputButton::b);
    step();
    EXPECT_EQ(menu.pressed, std::vector<int32_t>{12});
    EXPECT_FLOAT_EQ(menu.buttons[2]->squashMinimum, 0.65f);
}

TEST_F(MenuTest, LeavingWithAFadeIgnoresInputAndSwitchesWhenTheFadeIsOverAndTheMenuLetsGo) {
    menu.focused = menu.buttons[0];
    // While the menu is leaving, both the B press and the tap on button 10 in the same step are
    // ignored.
    menu.goToMenu(&other, true, 0.3f);
    EXPECT_TRUE(menu.isLeaving());
    menu.letGo = false;
    pad().press(elInputButton::b);
    tapAt(400.0f, 800.0f);
    step();
    EXPECT_TRUE(menu.pressed.empty());
    EXPECT_EQ(menu.focusedId(), -1) << "leaving clears the focus";
    // Twenty steps are two thirds of a second at 30 steps a second, well past the 0.3 given to
    // goToMenu. The switch still waits, because canLeave returns false.
    step(20);
    EXPECT_EQ(other.enters, 0) << "held back by canLeave";
    menu.letGo = true;
    // Once canLeave allows it, two steps are enough to enter the other state exactly once.
    step(2);
    EXPECT_EQ(other.enters, 1);
    EXPECT_EQ(gaStateManager::currentState(), &other);
}

TEST_F(MenuTest, AStateOfTheOtherSideIsReachedThroughTheLoadingScreen) {
    // options keeps kind 0 and is entered directly within two steps. level, of kind kBackEnd, is
    // only queued behind the loading screen.
    SwitchingManager back{gaState::kBackEnd};
    CountingState level;
    level.kind = gaState::kBackEnd;
    CountingState options;  // kind 0: direct
    gaLoadingScreen::ensure();
    menu.goToMenu(&options, false, 0.0f);
    step(2);
    EXPECT_EQ(options.enters, 1);
    // Returning to the menu first makes the second switch start from the menu again.
    front.setState(&menu);
    step();
    menu.goToMenu(&level, false, 0.0f);
    step();
    // The pending state is the loading screen, with level as its target, and level has not been
    // entered yet.
    EXPECT_EQ(gaStateManager::pendingState(), gaLoadingScreen::get());
    EXPECT_EQ(gaLoadingScreen::get()->target, &level);
    EXPECT_EQ(level.enters, 0);
}

TEST_F(MenuTest, PulsesComeEveryTwoToFourSecondsAndGlitchTheButtons) {
    // With the seed fixed in SetUp, the first interval is a fixed value between 2 and 4 seconds.
    const float first = menu.pulseTimer;
    EXPECT_GE(first, 2.0f);
    EXPECT_LE(first, 4.0f);
    // One step short of the interval (at 30 steps a second) no pulse has fired; two more steps
    // cross it.
    step(static_cast<int>(first * 30.0f) - 1);
    EXPECT_TRUE(menu.pulses.empty());
    step(2);
    ASSERT_EQ(menu.pulses.size(), 1u);
    EXPECT_GE(menu.pulses[0], 0.2f);
    EXPECT_LE(menu.pulses[0], 1.0f);
    // After the pulse fires, the timer is rearmed to close to the same range again.
    EXPECT_GE(menu.pulseTimer, 1.9f);
}

TEST_F(MenuTest, TitlesAreLaidOutAtTheTopCentre) {
    // A key with no text still builds a title: draw order 10, at x 1024 (the centre of the
    // 2048-wide UI screen) and y 150, with child visuals and a positive size.
    menu.setTitle(view.get(), "NoSuchKey", 30.0f, 2);
    ASSERT_TRUE(menu.title);
    EXPECT_EQ(menu.title->drawOrder, 10);
    EXPECT_FLOAT_EQ(menu.title->position.x, 1024.0f);
    EXPECT_FLOAT_EQ(menu.title->position.y, 150.0f);
    EXPECT_TRUE(menu.title->children);
    EXPECT_GT(menu.titleWidth, 0.0f);
    EXPECT_GT(menu.titleHeight, 0.0f);
    const size_t shown = view->visuals.size();
    // A second title replaces the first, so the viewport's visual count does not change.
    menu.setTitle(view.get(), "NoSuchKey", 0.0f, 2);
    EXPECT_EQ(view->visuals.size(), shown) << "a new title replaces the old one";
    menu.clearTitle(view.get());
    EXPECT_FALSE(menu.title);
    // clearTitle accepts a null viewport once no title remains.
    menu.clearTitle(nullptr);
}

TEST_F(MenuTest, TwinklesBounceBetweenTheirAlphaLimits) {
    // Alpha rises by 0.001 a step from 0.1 and falls by 0.001 from 0.9, so each limit turns the
    // twinkle back.
    auto* sprite = new elVisual2d();
    sprite->colour.w = 0.1f;
    menu.twinkles[0] = sprite;
    step();
    EXPECT_NEAR(sprite->colour.w, 0.101f, 1e-6f);
    sprite->colour.w = 0.9f;
    step();
    EXPECT_NEAR(sprite->colour.w, 0.899f, 1e-6f);
    // removeTwinkles empties the slot.
    menu.removeTwinkles(view.get());
    EXPECT_FALSE(menu.twinkles[0]);
}

TEST_F(MenuTest, ExitReleasesItemsSelectorAndStarField) {
    // The star field is drawn at order 4 and the ring selector's inner ring gets id 0. With six or
    // more visuals shown, exit has something to remove.
    menu.createStarField();
    menu.createRingSelector();
    ASSERT_TRUE(menu.starField);
    EXPECT_EQ(menu.starField->drawOrder, 4);
    EXPECT_EQ(menu.selector->getInnerRing()->id, 0);
    const size_t before = view->visuals.size();
    EXPECT_GE(before, 6u);
    // A down link is added so the navigation map is not empty before exit clears it.
    menu.link(menu.buttons[0].get(), gaMenu::kDown, menu.buttons[1].get());
    menu.exit();
    EXPECT_TRUE(menu.items.empty());
    EXPECT_FALSE(menu.selector);
    EXPECT_FALSE(menu.starField);
    EXPECT_TRUE(menu.navigationMap.empty());
    EXPECT_LT(view->visuals.size(), before);
    // enter rebuilds the menu so that TearDown's exit has items to release.
    menu.enter();
}

}  // namespace
