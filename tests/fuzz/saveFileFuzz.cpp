// "save.bin" loaded from the save device as the game loads it after the logos, its values used
// over the demo campaign, and written back. A file that loads must write as it loaded: saving
// it, loading what was written and saving again gives the same bytes.
#include <string>

#include "game/frontend/gaSaveGameManager.h"
#include "tests/fuzz/campaignFuzz.h"
#include "tests/support/memoryFileManager.h"
#include "tests/support/memorySaveDevice.h"

namespace {

std::string saveAll(gaSaveGameManager& save, MemorySaveDevice& device) {
    save.getSettings().dirty = save.getProgression().dirty = save.getStats().dirty = true;
    if (!save.save()) __builtin_trap();
    return device.files[gaSaveGameManager::kSaveFileName];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static gaSaveGameManager save;
    static gaCurrentLevel current;
    static gaAchievements achievements;
    static gaProgression* campaign = [] {
        MemoryFileManager files;
        files.add("scripts/defines.luac", demoScript("defines"));
        files.add("scripts/progression.luac", demoScript("progression"));
        static gaProgression loaded;
        if (!loaded.load()) __builtin_trap();
        return &loaded;
    }();

    MemorySaveDevice device;
    device.files[gaSaveGameManager::kSaveFileName].assign(reinterpret_cast<const char*>(data),
                                                          size);
    elSaveDevice::setCurrent(&device);
    save.resetAll();
    achievements.eventBits = 0;
    if (save.load()) {
        const std::string first = saveAll(save, device);
        if (!save.load()) __builtin_trap();
        if (saveAll(save, device) != first) __builtin_trap();
        walkCampaign(*campaign, achievements);
    }
    elSaveDevice::setCurrent(nullptr);
    return 0;
}
