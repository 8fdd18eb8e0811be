// The whole game as a player meets it: the real executable in the demo data, driven through its
// pad layer by pad scripts (KESTAVO_INPUT_SCRIPT), one game step per frame, each script step
// waiting for the state the game reports ("state: <name>" on its error stream) rather than for
// a time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/files/elSaveDevice.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/app/realGame.h"
#include "tests/engine/tools/screenshotReference.h"
#include "tests/support/campaignSave.h"
#include "tests/support/memorySaveDevice.h"
#include "tests/support/tempFolder.h"
#include "tools/elPicture.h"

namespace {

// From the main menu to the galaxies, then into Helios, whose playlists hold the missions. The
// main menu keeps its focus on Play once a direction has given it the focus.
constexpr const char* kToTheMissions = R"(
wait gaMainMenu
idle 30
press a
wait gaGalaxySelectSwipe
idle 40
press a                   # Helios
wait gaPlaylistLevelSelect
idle 40
)";

// Every control of the ship, as random presses; the second set leaves the pause out.
constexpr const char* kFlight =
    " a+x+y+lb+rb+lt+rt+up+down+left+right+lsleft+lsright+lsup+lsdown\n";
constexpr const char* kFlightNoPause =
    " x+y+lb+rb+lt+rt+up+down+left+right+lsleft+lsright+lsup+lsdown\n";

class WholeGame : public RealGame {
protected:
    // Starts the game in the demo data with the script; shots go to "frame.<name>". The script
    // first gives the window the focus a desktop would give it.
    bool startScript(const std::string& script, std::vector<std::string> variables = {}) {
        writeFile(temp.file("script.txt"), "focus\n" + script);
        variables.push_back("KESTAVO_INPUT_SCRIPT=" + temp.file("script.txt"));
        variables.push_back("KESTAVO_FRAME_FILE=" + temp.file("frame"));
        return start(KESTAVO_DATA_DIR, variables);
    }
    std::string savePath() { return temp.file("data/Varnel/Kestavo/save.bin"); }
    // The shot compared with its stored reference; a failure says why.
    void expectLikeReference(const std::string& name) {
        const Frame frame = readFrame(temp.file("frame." + name));
        ASSERT_GT(frame.width, 0u) << "no shot " << name << "\n" << output();
        if (const char* folder = std::getenv("KESTAVO_SCREENSHOTS")) {
            elPicture picture(frame.width, frame.height);
            picture.rgba = frame.rgba;
            writeFile(std::string(folder) + "/" + name + ".png", elWritePng(picture));
        }
        std::vector<uint32_t> pixels(size_t(frame.width) * frame.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = frame.pixel(uint32_t(i % frame.width), uint32_t(i / frame.width));
        EXPECT_EQ(ScreenshotReference::compare(
                      pixels, frame.width, frame.height,
                      std::string(KESTAVO_TEST_SOURCE) + "/references/" + name + ".ppm", name),
                  "");
    }
    // Watches the game until it ends or the watch runs out: its resident memory in kB a moment
    // after each entry into the state, in order.
    std::vector<uint64_t> residentAtEachEntry(const std::string& state, int seconds) {
        const std::string mark = "state: " + state + "\n";
        std::vector<uint64_t> resident;
        Watch waiting = watch(seconds);
        while (waiting.patient() && !hasEnded()) {
            const std::string text = errors();
            size_t count = 0;
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
                ++count;
            if (count != resident.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                resident.resize(count, residentKilobytes());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return resident;
    }
    // No crash, no sanitizer report, and the memory held at the same screen flat between the
    // entry after warm-up and the last one.
    void expectCleanAndFlat(const std::vector<uint64_t>& resident, size_t entries, size_t warm) {
        EXPECT_EQ(waitForEnd(kPatience), 0) << output();
        EXPECT_EQ(errors().find("Sanitizer"), std::string::npos) << output();
        EXPECT_EQ(errors().find("runtime error"), std::string::npos) << output();
        ASSERT_EQ(resident.size(), entries) << output();
        ASSERT_GT(resident[warm], 0u);
        ASSERT_GT(resident.back(), 0u);
        EXPECT_LT(resident.back(), resident[warm] + resident[warm] / 10 + 8 * 1024)
            << resident[warm] << " kB, then " << resident.back() << " kB";
    }
    // The last state the game reported.
    std::string lastState() {
        const std::string text = errors();
        const size_t at = text.rfind("state: ");
        if (at == std::string::npos) return "";
        const size_t end = text.find('\n', at);
        return text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    }
    void expectStates(const std::vector<const char*>& states) {
        for (const char* state : states)
            EXPECT_NE(errors().find(std::string("state: ") + state + "\n"), std::string::npos)
                << state << "\n"
                << output();
    }
};

}  // namespace

// (The script's first line is the focus startScript puts there.)
TEST_F(WholeGame, AMalformedInputScriptEndsTheGameBeforeItStarts) {
    ASSERT_TRUE(startScript("wait gaMainMenu\npress jump\n"));
    EXPECT_EQ(waitForEnd(kPatience), 255) << output();
    EXPECT_NE(errors().find("line 3: cannot read \"press jump\""), std::string::npos) << output();
    EXPECT_EQ(errors().find("state:"), std::string::npos) << "nothing ran";
}

// Boot, main menu, galaxy, playlist, the first mission won (launched straight ahead, the plasma
// taken and fired into the sun), its results, the next mission, a pause, the options reached
// from it and the pause's Quit back to the missions; then a second start of the game finds the win
// kept in the save and plays on.
TEST_F(WholeGame, FromTheBootThroughAWonLevelAndBackThroughTheSavedGame) {
    const std::string first =
        "wait gaMainMenu\nidle 30\npress down\n" + std::string(kToTheMissions) + R"(
shot levelSelection
press a                   # the first mission, focused on entry
wait gaStateLevel
idle 150                  # the intro banner
shot level
press a                   # launch, once the station takes it
idle 30
press a
idle 30
press a
idle 270                  # the plasma comes aboard
hold rt 2
wait gaResultsScreen      # the sun balanced, the lesson done
idle 60
press a                   # the next level
wait gaLoadingScreen
wait gaStateLevel
idle 150
until gaPauseMenu start   # no pause while the intro banner shows
idle 30
press left
press left                # the options
press a
wait gaOptions
idle 40
press b                   # back to the pause, its focus on Play again
wait gaPauseMenu
idle 30
press left                # Quit, to the missions
press a
wait gaPlaylistLevelSelect
idle 30
quit
)";
    ASSERT_TRUE(startScript(first));
    EXPECT_EQ(waitForEnd(kPatience * 4), 0) << output();
    EXPECT_EQ(loadFailures(), "");
    expectStates({"gaLogos", "gaSaveGameScreen", "gaMainMenu", "gaGalaxySelectSwipe",
                  "gaPlaylistLevelSelect", "gaLoadingScreen", "gaStateLevel", "gaResultsScreen",
                  "gaPauseMenu", "gaOptions"});
    const std::string states = errors();
    EXPECT_NE(states.find("state: gaPlaylistLevelSelect", states.rfind("state: gaPauseMenu")),
              std::string::npos)
        << "the pause's Quit leads back to the missions\n"
        << output();
    ASSERT_TRUE(std::filesystem::exists(savePath())) << output();
    expectLikeReference("levelSelection");
    expectLikeReference("level");

    // The second start shows the first mission's win on the mission grid and plays on from it.
    ASSERT_TRUE(startScript(R"(
wait gaMainMenu
idle 40
shot mainMenu
idle 10
press down
)" + std::string(kToTheMissions) +
                            R"(
shot levelSelectionKept
press a                   # the focused mission
wait gaStateLevel
idle 10
quit
)"));
    EXPECT_EQ(waitForEnd(kPatience * 2), 0) << output();
    expectStates({"gaSaveGameScreen", "gaMainMenu", "gaPlaylistLevelSelect", "gaStateLevel"});
    const Frame before = readFrame(temp.file("frame.levelSelection"));
    const Frame after = readFrame(temp.file("frame.levelSelectionKept"));
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.rgba.size(); i += 4)
        changed += before.rgba[i] != after.rgba[i] || before.rgba[i + 1] != after.rgba[i + 1];
    EXPECT_GT(changed, before.rgba.size() / 4 / 200) << "the kept progress shows on the grid";
    expectLikeReference("levelSelectionKept");
    expectLikeReference("mainMenu");
}

namespace {

// How much of a target star is lit: the mean red of the 5 x 5 pixels around its middle, gold in
// an earned star, the dark screen behind an empty one's outline.
int starLight(const Frame& frame, float x, float y) {
    int red = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            red += int(frame.pixel(uint32_t(x) + dx, uint32_t(y) + dy) >> 16 & 0xFF);
    }
    return red / 25;
}

// Each star of a row, in the order given, lit (true) or empty: at least 180 of red, or under 120.
void expectStars(const Frame& frame, const std::vector<std::pair<float, float>>& stars,
                 const std::vector<bool>& lit, const char* where) {
    ASSERT_GT(frame.width, 0u) << where;
    for (size_t i = 0; i < stars.size(); ++i) {
        const int light = starLight(frame, stars[i].first, stars[i].second);
        if (lit[i]) {
            EXPECT_GE(light, 180) << where << ": star " << i << " is earned";
        } else {
            EXPECT_LT(light, 120) << where << ": star " << i << " is not earned";
        }
    }
}

}  // namespace

// A player who has done the training (its two missions won in the save game) plays the first
// mission against the clock: steered through its three plasmas (its sun needs all of them) and
// firing past the moon that circles the sun. The win earns the Saviour, and the save game
// written on the way out of the results keeps the sun saved and the three packets of plasma
// delivered, which the statistics screen shows (scrolled with the stick to those rows). The
// flight takes 12.58 s against a three-star time of 12.00: the HUD empties its rightmost star
// on the way, the results show two stars earned and the third empty, and so does the pause menu
// of the mission when it is played again.
TEST_F(WholeGame, AWonMissionCountsItsSunAndPlasmaAndEarnsTheSaviour) {
    // The two training missions won, the first timed mission opened.
    const std::string opening = campaignSaveOpening(2);
    ASSERT_FALSE(opening.empty());
    std::filesystem::create_directories(std::filesystem::path(savePath()).parent_path());
    writeFile(savePath(), opening);

    const std::string script =
        "wait gaMainMenu\nidle 30\npress down\n" + std::string(kToTheMissions) + R"(
press a                   # the first timed mission, focused as the last one opened
wait gaStateLevel
idle 200                  # past the intro banner
press a                   # launched at the first plasma
idle 152
hold a+lsright 20         # bent toward the second
idle 160
hold a+lsdown 80          # and down to the third
idle 260                  # until the moon has passed the line to the sun
hold rt 2
idle 40                   # the plasma on its way, the clock past the three-star time
shot starLost
wait gaAchievementPopup
idle 40
shot saviour
until gaResultsScreen start  # the results screen takes no start: a press as it opens does nothing
idle 60
shot results
press right
press right
press right               # Quit
press a
wait gaPlaylistLevelSelect
idle 40
press left                # the mission just won
press a
wait gaStateLevel
idle 200
until gaPauseMenu start
idle 40
shot pause
press left                # Quit, to the missions
press a
wait gaPlaylistLevelSelect
idle 40
press b
wait gaGalaxySelectSwipe
idle 40
press b
wait gaMainMenu
idle 40
press down
press right               # Statistics
press a
wait gaStats
idle 60
hold lsdown 26            # down to the rows of plasma and suns
idle 30
shot statistics
idle 10
quit
)";
    ASSERT_TRUE(startScript(script));
    EXPECT_EQ(waitForEnd(kPatience * 3), 0) << output();
    expectStates({"gaStateLevel", "gaAchievementPopup", "gaResultsScreen", "gaStats"});
    EXPECT_EQ(errors().find("Sanitizer"), std::string::npos) << output();
    EXPECT_GT(readFrame(temp.file("frame.saviour")).width, 0u) << output();
    expectLikeReference("statistics");
    expectLikeReference("results");
    // Star rows in the 2048-unit layout: the HUD's and the pause menu's from the right edge, the
    // results' about the middle, each star 128 units apart (64 in the HUD and the pause menu).
    const Frame results = readFrame(temp.file("frame.results"));
    ASSERT_GT(results.width, 0u) << "no shot of the results";
    const float u = float(results.width) / 2048.0f, w = float(results.width);
    const float h = float(results.height);
    expectStars(results,
                {{w / 2 - 128 * u, h / 2 + 281.6f * u},
                 {w / 2, h / 2 + 281.6f * u},
                 {w / 2 + 128 * u, h / 2 + 281.6f * u}},
                {true, true, false}, "results");
    expectStars(readFrame(temp.file("frame.starLost")),
                {{w - 128 * u, 128 * u}, {w - 192 * u, 128 * u}, {w - 256 * u, 128 * u}},
                {false, true, true}, "HUD");
    expectStars(readFrame(temp.file("frame.pause")),
                {{w - 140.8f * u, 128 * u}, {w - 204.8f * u, 128 * u}, {w - 268.8f * u, 128 * u}},
                {false, true, true}, "pause menu");

    // The save game as the game reads it.
    MemorySaveDevice device;
    gaSaveGameManager& save = *gaSaveGameManager::instance();
    device.files[gaSaveGameManager::kSaveFileName] = readFile(savePath());
    elSaveDevice::setCurrent(&device);
    save.resetAll();
    const bool loaded = save.load();
    elSaveDevice::setCurrent(nullptr);
    ASSERT_TRUE(loaded) << output();
    EXPECT_GT(save.getProgression().bestResult[2], 0.0f) << "the timed mission won";
    const gaSaveGameChunkStats& stats = save.getStats();
    EXPECT_EQ(stats.sunsSaved, 1u);
    EXPECT_EQ(stats.plasmaDelivered, 3u);
    EXPECT_EQ(stats.sunsLost, 0u);
    EXPECT_NE(stats.achievementsAwarded & 1u, 0u) << "the Saviour";
}

// Random presses across the menus for a minute or two, under the sanitizers in their build: no
// crash, no report, and the memory the game holds at the main menu stays flat after the first
// round. Each round glides the galaxy reel, browses the missions and changes the options at
// random, then backs out to the main menu; the script ends the game after the last round.
TEST_F(WholeGame, RandomInputAcrossTheMenusLeavesNoFaultAndNoGrowth) {
    constexpr int kRounds = 2;
    std::string script = "wait gaMainMenu\nidle 30\npress down\n";
    for (int round = 1; round <= kRounds; ++round) {
        const std::string seed = std::to_string(round);
        script += std::string(kToTheMissions) + "random 90 " + seed + " up+down+left+right\n" +
                  "until gaGalaxySelectSwipe b\nrandom 60 " + seed +
                  " left+right+lsleft+lsright\n" + "until gaMainMenu b\nidle 30\n" +
                  "press down\npress right\npress right\npress a\nwait gaOptions\n" + "random 90 " +
                  seed + " up+down+left+right\nuntil gaMainMenu b\n";
    }
    script += "wait gaMainMenu\nidle 30\nquit\n";
    // A small quarantine: freed blocks the sanitizer holds back would look like growth.
    ASSERT_TRUE(
        startScript(script, {"ASAN_OPTIONS=verify_asan_link_order=0:quarantine_size_mb=8"}));
    // The main menu is entered at the boot and twice a round: the same screen, so the same
    // memory, measured after the first round and after the last.
    expectCleanAndFlat(residentAtEachEntry("gaMainMenu", kPatience * 3), 1 + 2 * kRounds, 2);
}

// Random play inside the missions, under the sanitizers in their build: each round starts the
// focused mission, flies it at random with every control of the ship, pauses, resumes, flies on
// and quits through the pause to the missions. Whatever the flight led to (a win, a loss, the
// training's retry screen), pressing A and Start again and again comes back to a pause. The last
// flight ends the game from its pause, the level still loaded. No crash, no report (the leak
// check at the end included), and the memory held at the mission grid stays flat after the
// first round.
TEST_F(WholeGame, RandomInputAcrossTheLevelsLeavesNoFaultAndNoGrowth) {
    constexpr int kRounds = 2;
    std::string script = "wait gaMainMenu\nidle 30\npress down\n" + std::string(kToTheMissions);
    for (int round = 1; round <= kRounds; ++round) {
        const std::string seed = std::to_string(round);
        script += "press a\nwait gaStateLevel\nrandom 240 " + seed + kFlight +
                  "until gaPauseMenu a+start\nidle 15\npress b\nwait gaStateLevel\n" +
                  "random 150 " + seed + "0" + kFlight +
                  "until gaPauseMenu a+start\nidle 15\npress left\npress a\n" +
                  "wait gaPlaylistLevelSelect\nidle 30\n";
    }
    script += "press a\nwait gaStateLevel\nrandom 240 9" + std::string(kFlight) +
              "until gaPauseMenu a+start\nidle 15\nquit\n";
    ASSERT_TRUE(
        startScript(script, {"ASAN_OPTIONS=verify_asan_link_order=0:quarantine_size_mb=8"}));
    // The mission grid is entered from the galaxies and once a round.
    expectCleanAndFlat(residentAtEachEntry("gaPlaylistLevelSelect", kPatience * 3), 1 + kRounds, 1);
    EXPECT_EQ(lastState(), "gaPauseMenu") << output();
}

// The window closed in the middle of a flight (the desktop's close box) ends the game there and
// then, the level torn down before the services stop: the leak check at the end finds nothing
// the level held, and nothing is reported.
TEST_F(WholeGame, ClosingTheWindowInFlightEndsCleanly) {
    ASSERT_TRUE(startScript("wait gaMainMenu\nidle 30\npress down\n" + std::string(kToTheMissions) +
                            "press a\nwait gaStateLevel\nrandom 100000 3" + kFlightNoPause));
    ASSERT_TRUE(waitForError("state: gaStateLevel\n", kPatience)) << output();
    // Past the intro banner, with the HUD up and the ship flying.
    const uintmax_t entered = swaps();
    waitForSwaps(entered + 240, kPatience);
    ASSERT_FALSE(hasEnded()) << output();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_EQ(waitForEnd(kPatience), 0) << output();
    EXPECT_EQ(errors().find("Sanitizer"), std::string::npos) << output();
    EXPECT_EQ(errors().find("runtime error"), std::string::npos) << output();
    // The flight may have ended the attempt; the game still stood in the level's states.
    const std::string last = lastState();
    EXPECT_TRUE(last == "gaStateLevel" || last == "gaTutorialFailedScreen" ||
                last == "gaAchievementPopup" || last == "gaResultsScreen")
        << last << "\n"
        << output();
}
