// The level script host's game functions called by hostile level scripts: wrong kinds, numbers
// that are huge or not numbers, tables whose length reads a billion. The input is a level's script,
// run in a new level context with its budgets as the game runs it, then its level_load, the hooks
// the game raises and one step of the level. The level around it is a small free-play level loaded
// once by the back end with the presentation and the player registered as the game registers
// them: the functions meet a real world, ship, tutorials (with fonts and texts) and time scale,
// which live across inputs and are set back after each. The seeds are the demo's levels.
#include <string>

#include "engine/core/elStringTable.h"
#include "engine/script/elScript.h"
#include "engine/ui/elUIConfig.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaStateLevel.h"
#include "game/core/gaTimeScaleBlend.h"
#include "game/frontend/gaCurrentLevel.h"
#include "game/player/gaPlayer.h"
#include "game/presentation/gaPresentation.h"
#include "tests/engine/ui/fixtureFonts.h"
#include "tests/support/memoryFileManager.h"
#include "tests/support/tempFolder.h"
#include "tools/elStringTableWriter.h"

namespace {

constexpr const char* kScript = "levels/fuzz/level";

// The level the inputs play in: small, so that a step costs little, and one that does not end by
// itself. Its names are in the target's dictionary.
constexpr const char* kLevel =
    "FieldSize = {30, 20}\n"
    "objects = {\n"
    "  {Type = 3, Name = 'Home', Pos = {0, -10, 0}, Radius = 1.5, LaunchPosition = true},\n"
    "  {Type = 0, Name = 'Sun', Pos = {10, 5, 0}, Radius = 3, Energy = 90, ExpendRate = 0},\n"
    "  {Type = 2, Name = 'P', Pos = {0, -4, 0}, Radius = 0.5, Energy = 10},\n"
    "  {Type = 1, Name = 'Rock', Pos = {-8, 4, 0}, Radius = 1, Destructible = true},\n"
    "  {Type = 9, Name = 'Gate', Pos = {-3, 8, 0}, Radius = 1},\n"
    "}\n";

struct Level {
    MemoryFileManager files;
    elUIConfig config;
    elStringTable strings;
    gaStateLevel* state = nullptr;

    Level() {
        elGame::setFactory(gaGame::create);
        gaGame::instance();
        gaGame::stepTime = gaGame::scaledStepTime = 1.0f / 30.0f;
        const std::string data = KESTAVO_DATA_SOURCE;
        files.add("scripts/defines.luac", readFile(data + "/scripts/defines.luac"));
        files.add("scripts/levels/cma/level.luac", kLevel);
        files.add("scripts/config/ui.luac", fixtureFontScript());
        config.load();
        elStringTableWriter writer;
        writer.addGroup("game");
        writer.addText("game", "gb", "Text", u"Launch the ship [A] toward the sun");
        writer.addText("game", "gb", "Long", std::u16string(400, u'W'));
        std::map<std::string, std::string> built = writer.build();
        strings.parseIndex(reinterpret_cast<const uint8_t*>(built["tokens.dat"].data()),
                           built["tokens.dat"].size());
        strings.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(built["game/gb.str"].data()),
                               built["game/gb.str"].size());

        gaRegisterPresentation();
        gaRegisterPlayer();
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        gaBEManager* back = gaBEManager::ensure();
        back->loadResources();
        state = gaStateLevel::ensure();
        gaStateManager::setActive(back);
        back->setState(state);
        back->update();
    }

    // The level as the next input finds it: no messages, normal time, an attempt running.
    void setBack() {
        if (gaTutorialManager* tutorials = gaTutorialManager::get()) tutorials->clear();
        gaTimeScaleBlend::instance() = gaTimeScaleBlend();
        gaGame::instance()->timeScale = 1.0f;
        state->tutorialFailedDelay = 0.0f;
        if (gaWorld* world = gaWorld::get(); world != nullptr && world->getFinishReason() != 0) {
            world->reset(false);
        }
        // A script that failed to load stays in its slot; the next input brings its own.
        elScriptManager::instance().purgeUnused();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Level level;
    level.files.add(std::string("scripts/") + kScript + ".luac",
                    std::string(reinterpret_cast<const char*>(data), size));
    gaLevelScriptHost& host = *gaLevelScriptHost::instance();
    host.release();
    loadLevelScript(host, kScript);

    gaScriptArgs steps;
    steps.addFloat(1.0f / 30.0f).addFloat(1.0f / 30.0f);
    gaScriptArgs name;
    name.addString("Sun");
    uint8_t answer = 0;
    callScriptFunction(host, "levelReset", nullptr, nullptr);
    callScriptFunction(host, "levelStarted", nullptr, nullptr);
    callScriptFunction(host, "levelTick", &steps, nullptr);
    callScriptFunction(host, "targetReached", &name, nullptr);
    callScriptFunction(host, "objectDestroyed", &name, nullptr);
    callScriptFunction(host, "sunStabilised", nullptr, &answer);
    callScriptFunction(host, "playerDied", nullptr, &answer);
    level.state->update();
    level.setBack();
    return 0;
}
