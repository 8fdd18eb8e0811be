/*
 * Tests a frame-driven pad script. parse or load turns text into steps. Each advance call takes
 * the current game state string and moves the script on by one frame, and readPad reports what
 * slot 0 shows. The play helper pairs one advance with one readPad per state, so index i of its
 * result is the pad after frame i. Steps wait on states, press, hold, repeat a press until a state
 * comes, play seeded random input and ask to quit. A refused parse keeps the script already read.
 * Installed with pfSetPadSource, the script feeds pfPadGetState, and once destroyed it no longer
 * does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/pfPadScript.h"
#include "platform/input/pfPads.h"

namespace {

// The pad slot 0 shows after each frame, as the pad layer reads it.
std::vector<pfPadGamepad> play(pfPadScript& script, const std::vector<const char*>& states) {
    std::vector<pfPadGamepad> pads;
    for (const char* state : states) {
        script.advance(state);
        pfPadGamepad pad;
        // Each frame expects a pad in slot 0 even when no step presses anything: a script shows a
        // neutral pad there rather than none, including on the quit frame.
        EXPECT_TRUE(script.readPad(0, pad));
        pads.push_back(pad);
    }
    return pads;
}

}  // namespace

TEST(pfPadScript, MalformedScriptsAreRefusedWithTheirLineAndKeepNothing) {
    struct Case {
        std::string text;
        const char* line;
    };
    // Each case pairs bad text with a fragment the error must hold, mostly its line number. An
    // idle of 0 or 1000001 is refused, as is a negative or overflowing one. A random seed of
    // 4294967296 is one past what 32 bits hold. A wait name with a slash or with 64 characters is
    // refused. An embedded NUL and text of kMaxBytes + 1 bytes are named rather than placed on a
    // line.
    const Case cases[] = {
        {"jump 3", "line 1"},
        {"idle 3\nidle 0", "line 2"},
        {"idle -1", "line 1"},
        {"idle 3x", "line 1"},
        {"idle 99999999999999999999", "line 1"},
        {"idle 1000001", "line 1"},
        {"hold a", "line 1"},
        {"hold a+ 3", "line 1"},
        {"hold +a 3", "line 1"},
        {"hold a++b 3", "line 1"},
        {"hold z 3", "line 1"},
        {"press", "line 1"},
        {"press a 3", "line 1"},
        {"random 10", "line 1"},
        {"random 10 4294967296", "line 1"},
        {"random 10 1 a+nothing", "line 1"},
        {"# fine\n\nwait ../x", "line 3"},
        {"wait a/b", "line 1"},
        {"wait " + std::string(64, 'a'), "line 1"},
        {"shot", "line 1"},
        {"until gaPauseMenu", "line 1"},
        {"until gaPauseMenu start 3", "line 1"},
        {"quit now", "line 1"},
        {"focus now", "line 1"},
        {std::string("idle 1\0", 7), "NUL"},
        {std::string(pfPadScript::kMaxBytes + 1, '#'), "longer"},
    };
    for (const Case& c : cases) {
        pfPadScript script;
        std::string error;
        // A good script is read first, so the check below can see that the failed parse left it in
        // place.
        ASSERT_TRUE(script.parse("press a\n", error)) << error;
        EXPECT_FALSE(script.parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << ": " << error;
        // What was read before stays whole: still the press.
        EXPECT_EQ(play(script, {""})[0].buttons, pfPadButton::a) << c.text;
    }
}

TEST(pfPadScript, AFileThatCannotBeOpenedIsRefused) {
    pfPadScript script;
    std::string error;
    EXPECT_FALSE(script.load("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(pfPadScript, StepsPlayFrameByFrameAndWaitForTheState) {
    pfPadScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("# the first menu\n"
                     "wait gaMainMenu   # rests until then\n"
                     "press a+up\n"
                     "hold rt+lsleft 2\n"
                     "quit\n",
                     error))
        << error;
    // Trace: frames 0 and 1 are neutral while wait rests. gaMainMenu on frame 2 satisfies it that
    // same frame, so the press shows on frames 2 to 5 and is followed by four neutral frames, 6 to
    // 9. The two-frame hold covers 10 and 11, and quit shows neutral on 12.
    const auto pads = play(script, {"", "gaLogos", "gaMainMenu", "gaMainMenu", "x", "x", "x", "x",
                                    "x", "x", "x", "x", "x"});
    EXPECT_EQ(pads[0], pfPadGamepad());
    EXPECT_EQ(pads[1], pfPadGamepad());
    for (int i = 2; i < 6; ++i) EXPECT_EQ(pads[i].buttons, pfPadButton::a | pfPadButton::dpadUp);
    for (int i = 6; i < 10; ++i) EXPECT_EQ(pads[i], pfPadGamepad()) << i;
    // rt reads as a fully pulled trigger, 255, and lsleft as a full left push of the left stick,
    // -32767 rather than -32768.
    EXPECT_EQ(pads[10].rightTrigger, 255);
    EXPECT_EQ(pads[10].thumbLX, -32767);
    EXPECT_EQ(pads[11], pads[10]);
    EXPECT_EQ(pads[12], pfPadGamepad());
    EXPECT_TRUE(script.quitRequested());
    EXPECT_TRUE(script.finished());

    pfPadGamepad pad;
    EXPECT_FALSE(script.readPad(1, pad)) << "only slot 0 holds a pad";
}

TEST(pfPadScript, UntilPressesAgainAndAgainTillTheState) {
    pfPadScript script;
    std::string error;
    // The until step has no count. The hold after it checks that the script moves on as soon as
    // the state comes.
    ASSERT_TRUE(script.parse("until gaPauseMenu start\nhold a 1", error)) << error;
    std::vector<const char*> states(20, "gaStateLevel");
    states.push_back("gaPauseMenu");
    const auto pads = play(script, states);
    // i % 8 < 4 traces the repeat: start is down on frames 0 to 3, up on 4 to 7, down again on 8
    // to 11, and so on. Frame 20 brings gaPauseMenu, and the next step's a shows at once.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(pads[i].buttons, i % 8 < 4 ? pfPadButton::start : 0) << i;
    EXPECT_EQ(pads[20].buttons, pfPadButton::a);
}

TEST(pfPadScript, RandomHoldsOnlyTheAllowedControlsTheSameWayForASeed) {
    pfPadScript first, second;
    std::string error;
    // Two scripts with the same seed, 7, must give identical frames. The allowed set
    // a+down+lsright bounds every frame checked below.
    ASSERT_TRUE(first.parse("random 300 7 a+down+lsright", error)) << error;
    ASSERT_TRUE(second.parse("random 300 7 a+down+lsright", error)) << error;
    const std::vector<const char*> frames(300, "");
    const auto pads = play(first, frames);
    EXPECT_EQ(pads, play(second, frames));
    bool pressed = false, rested = false;
    for (const pfPadGamepad& pad : pads) {
        EXPECT_EQ(pad.buttons & ~(pfPadButton::a | pfPadButton::dpadDown), 0);
        // lsright can only push the left stick fully right, so X is 0 or 32767 and Y stays 0.
        EXPECT_TRUE(pad.thumbLX == 0 || pad.thumbLX == 32767);
        EXPECT_EQ(pad.thumbLY, 0);
        EXPECT_EQ(pad.leftTrigger | pad.rightTrigger, 0);
        pressed |= pad.buttons != 0;
        rested |= pad == pfPadGamepad();
    }
    // Over 300 frames the random input must both press something and sometimes rest fully.
    EXPECT_TRUE(pressed && rested);
    EXPECT_FALSE(first.finished());
    // The 300 frames are used up, yet the script counts as finished only after the next advance.
    first.advance("");
    EXPECT_TRUE(first.finished());
}

// Installed as the pad source, the script is what the pad layer reads, and it leaves the layer
// as it goes.
TEST(pfPadScript, ThePadLayerReadsTheScript) {
    // The layer's on/off switch is global, and a disabled layer reads neutral pads, so it is
    // turned on before reading.
    pfPadEnable(true);
    pfPadState state;
    {
        pfPadScript script;
        std::string error;
        ASSERT_TRUE(script.parse("hold start 1", error)) << error;
        pfSetPadSource(&script);
        script.advance("");
        ASSERT_TRUE(pfPadGetState(0, state));
        EXPECT_EQ(state.gamepad.buttons, pfPadButton::start);
        EXPECT_FALSE(pfPadGetState(1, state));
    }
    // The script's scope has ended, so slot 0 reads as empty.
    EXPECT_FALSE(pfPadGetState(0, state));
}
