/*
 * Tests the scene link that tools talk to. A CapturedSceneLink publishes itself and the link
 * manager through elSceneLink's static getters, and it starts with two listeners: the manager
 * first, then an engine listener. handleLine offers a line to each listener in turn and stops at
 * the first one that returns true. Recorder listeners added after those two log every line they
 * are offered, so the tests can check that order. Further tests cover the debug-display switches
 * the engine listener makes on wsGraphicsDevice, and the platform link that createSceneLink
 * builds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/tools/elLinkManager.h"
#include "engine/tools/elSceneLink.h"
#include "engine/tools/elSceneLinkEngineListener.h"
#include "engine/tools/wsSceneLink.h"
#include "tests/engine/tools/capturedSceneLink.h"

namespace {

// Writes every offered line into the shared log as "word: line" and claims only the lines that
// begin with its word.
class Recorder : public elSceneLink::listener {
public:
    Recorder(const char* word, std::vector<std::string>& log) : word_(word), log_(log) {}
    bool onCommand(const char* line) override {
        log_.push_back(word_ + ": " + line);
        // rfind from position 0 can only match at the start, so "beta 1" is claimed by "beta" and
        // declined by "alpha".
        return std::string(line).rfind(word_, 0) == 0;
    }

private:
    std::string word_;
    // A reference to the test's vector, which must outlive the recorder.
    std::vector<std::string>& log_;
};

}  // namespace

TEST(SceneLink, TheManagerAndTheEngineListenerComeFirstAndLinesGoInOrderUntilHandled) {
    CapturedSceneLink link;
    EXPECT_EQ(elSceneLink::getInstance(), &link);
    ASSERT_EQ(link.listeners().size(), 2u);
    EXPECT_EQ(link.listeners()[0], elSceneLink::getLinkManager());
    EXPECT_NE(dynamic_cast<elSceneLinkEngineListener*>(link.listeners()[1]), nullptr);

    std::vector<std::string> log;
    Recorder a("alpha", log), b("beta", log);
    link.addListener(&a);
    link.addListener(&b);
    // The manager and the engine listener are asked first and decline. alpha logs and declines,
    // then beta logs and claims the line, so the call returns true.
    EXPECT_TRUE(link.handleLine("beta 1"));
    // No listener claims "gamma", so it reaches every recorder and the call returns false.
    EXPECT_FALSE(link.handleLine("gamma"));
    EXPECT_EQ(log, (std::vector<std::string>{"alpha: beta 1", "beta: beta 1", "alpha: gamma",
                                             "beta: gamma"}));
    link.removeListener(&a);
    // A second removal of the same listener leaves the list unchanged.
    link.removeListener(&a);  // not there any more: nothing
    // Three listeners are left (the manager, the engine listener and b), and b is still last.
    EXPECT_EQ(link.listeners().size(), 3u);
    EXPECT_EQ(link.listeners()[2], &b);
}

TEST(SceneLink, GoingClearsBothPublishedPointers) {
    {
        CapturedSceneLink link;
        EXPECT_NE(elSceneLink::getLinkManager(), nullptr);
    }
    EXPECT_EQ(elSceneLink::getInstance(), nullptr);
    EXPECT_EQ(elSceneLink::getLinkManager(), nullptr);
}

TEST(SceneLink, TheEngineListenerSwitchesTheDebugDisplays) {
    wsGraphicsDevice device;
    CapturedSceneLink link;
    struct Case {
        const char* line;
        uint32_t before;
        uint32_t after;
        bool handled;
    };
    // Each case gives flags before, the line, and flags after. MEMSTAT sets or clears 0x10, so
    // 0x13 becomes 0x03, and PERFBAR does the same with 0x02. The match is case sensitive, and
    // mipbias needs both a name and a number to be handled.
    const Case cases[] = {
        {"MEMSTAT 1", 0x0, 0x10, true},
        {"MEMSTAT 0", 0x13, 0x03, true},
        {"MEMSTAT", 0x10, 0x10, true},  // no number: nothing changes
        {"MEMSTAT x", 0x00, 0x00, true},
        {"PERFBAR 5", 0x10, 0x12, true},
        {"PERFBAR -1", 0x12, 0x10, true},
        {"memstat 1", 0x0, 0x0, false},
        {"mipbias surface 0.5", 0x0, 0x0, true},
        {"mipbias surface", 0x0, 0x0, false},
        {"mipbias", 0x0, 0x0, false},
    };
    for (const Case& c : cases) {
        // The flags are reset for each case so the cases do not depend on one another.
        device.debugFlags = c.before;
        EXPECT_EQ(link.handleLine(c.line), c.handled) << c.line;
        EXPECT_EQ(device.debugFlags, c.after) << c.line;
    }
    // sends records every reply the link makes, and it stays empty.
    EXPECT_TRUE(link.sends.empty()) << "the engine listener never replies";
}

TEST(SceneLink, ThePlatformLinkIsMadeOnceNeverListensAndEndsItsServer) {
    createSceneLink();
    // The instance is taken to be the wsSceneLink that createSceneLink made.
    auto* link = static_cast<wsSceneLink*>(elSceneLink::getInstance());
    ASSERT_NE(link, nullptr);
    // A second call keeps the existing instance.
    createSceneLink();
    EXPECT_EQ(elSceneLink::getInstance(), link);
    EXPECT_FALSE(link->isActive());
    EXPECT_FALSE(link->isListening());
    EXPECT_FALSE(link->isConnected());
    EXPECT_FALSE(link->send("OK\r\n;")) << "no tool is connected";
    link->shutdown();
    EXPECT_TRUE(link->server().hasEnded());
    // A second shutdown after the server has ended is expected to be harmless.
    link->shutdown();
    delete link;
    EXPECT_EQ(elSceneLink::getInstance(), nullptr);
}
