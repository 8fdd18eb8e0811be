// The campaign script ("scripts/progression.luac") run after the demo's defines in one context,
// as the game runs both at start-up, and the campaign read from its globals; then everything
// derived from it over results for every level. Scripts may loop or allocate for ever: the
// state has the budgets of a configuration script (elScriptBudget), a fresh call budget for each
// script and for reading the campaign, since reading a field can run the script's metamethods.
#include <string>

#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/fuzz/campaignFuzz.h"
#include "tests/support/memoryFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static gaSaveGameManager save;
    static gaCurrentLevel current;
    static gaProgression campaign;
    static gaAchievements achievements;
    MemoryFileManager files;
    files.add("scripts/defines.luac", demoScript("defines"));
    files.add("scripts/progression.luac", std::string(reinterpret_cast<const char*>(data), size));

    elSSP<elScriptContext> context(new elScriptContext());
    if (!context->setBudget(elScriptContext::kResourceBudget)) return 0;
    elScriptContext::executeResource(elResource("defines"), context);
    context->budget()->beginCall();
    elScriptContext::executeResource(elResource("progression"), context);
    context->budget()->beginCall();
    campaign.readCampaign(*context);
    context.release();
    // A script that failed stays loaded; the next input brings its own.
    elScriptManager::instance().purgeUnused();

    save.resetAll();
    gaSaveGameChunkProgression& results = save.getProgression();
    for (int32_t i = 0; i < campaign.getLevelCount(); ++i) {
        results.bestResult[i] = static_cast<float>(i % 5) * 20.0f - 1.0f;
        results.bestScore[i] = static_cast<uint32_t>(i % 3);
    }
    results.galaxyUnlocked[static_cast<uint32_t>(size) % gaProgression::kMaxGalaxies] = true;
    achievements.eventBits = 0;
    walkCampaign(campaign, achievements);
    return 0;
}
