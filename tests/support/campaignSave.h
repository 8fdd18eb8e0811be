#pragma once

#include <cstdint>
#include <string>

#include "engine/files/elSaveDevice.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/support/memorySaveDevice.h"

// The bytes of a save file in which every campaign level before `opened` is won and `opened` is
// the last level opened, so that the galaxy and mission screens open on it; empty when the save
// manager cannot write it. Leaves the save manager holding that progress.
inline std::string campaignSaveOpening(int32_t opened) {
    MemorySaveDevice device;
    gaSaveGameManager& save = *gaSaveGameManager::instance();
    if (!device.create(gaSaveGameManager::kSaveFileName, save.getFile(0).totalSize)) return {};
    elSaveDevice::setCurrent(&device);
    save.resetAll();
    for (int32_t won = 0; won < opened; ++won) {
        save.getProgression().bestResult[won] = 1.0f;
        save.getProgression().bestScore[won] = 1000;
    }
    save.getProgression().lastUnlockedLevel = opened;
    const bool written = save.save();
    elSaveDevice::setCurrent(nullptr);
    return written ? device.files[gaSaveGameManager::kSaveFileName] : std::string();
}
