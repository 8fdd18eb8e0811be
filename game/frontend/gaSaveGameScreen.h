#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/ui/elUIItem.h"
#include "engine/ui/elUIScreen.h"
#include "game/core/gaState.h"

// The state every load, creation, save and deletion of the save file passes through: one
// operation of the save manager between two states, behind a fade, always ending in a switch to
// the configured next state. Belongs to neither state manager.
class gaSaveGameScreen : public gaState {
public:
    enum Mode : int32_t { kLoad = 0, kSave = 1, kDelete = 2 };
    enum Step : int32_t { kStart = 0, kCreate = 6, kSaving = 7, kDone = 8 };

    static gaSaveGameScreen* ensure();
    static gaSaveGameScreen* get() { return s_instance; }
    ~gaSaveGameScreen() override;

    void enter() override;
    void exit() override;
    void update() override;

    // Replaces the save files by new ones holding the defaults; false (step done, the files
    // made so far removed) when one cannot be made or the first save fails.
    bool createSaveFiles();

    gaState* nextState = nullptr;
    int32_t mode = kLoad;
    bool throughLoadingScreen = false;
    int32_t step = kStart;
    elSSP<elUIScreen> screen;
    elSSP<elUIItem> focusedItem;

private:
    void startLoad();
    void startSave();
    void startDelete();
    void switchToNext();

    static inline gaSaveGameScreen* s_instance = nullptr;
};

// Configures the save game screen and asks the current state manager to switch to it.
void startSaveScreen(gaState* next, int32_t mode, bool throughLoadingScreen);
