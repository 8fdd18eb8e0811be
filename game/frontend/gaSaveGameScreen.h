#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/ui/elUIItem.h"
#include "engine/ui/elUIScreen.h"
#include "game/core/gaState.h"

class elSaveDevice;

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
    // made so far removed) when one cannot be made or the first save fails. A file there that
    // could not be opened is kept aside first, and left as it is when it cannot be.
    bool createSaveFiles();

    gaState* nextState = nullptr;
    int32_t mode = kLoad;
    bool throughLoadingScreen = false;
    int32_t step = kStart;
    elSSP<elUIScreen> screen;
    elSSP<elUIItem> focusedItem;
    // The player has been told that progress will not be kept: it is said once a session.
    bool unsavedReported = false;

private:
    // Before anything read from the save is given up, the file is kept beside itself and the
    // player told on the error stream. A file the load could not use at all is moved aside
    // (false, the file left alone, when it cannot be); a file some chunks of which failed
    // their check is copied aside, since the rest of it stays in use.
    bool keepUnusableFiles(elSaveDevice& device);
    // Clears the place of a new save file: what the device could not open there is moved aside
    // like an unusable file, and something that is no file at all (a pipe, say) is named and
    // replaced. False, with the player told, when a file there can be neither opened nor moved:
    // it is left as it is.
    bool makeRoomFor(elSaveDevice& device, int32_t index);
    void keepDamagedChunks(elSaveDevice& device);
    // Says on the first failed write of the session that progress will not be kept.
    void noteSave(bool saved);
    void startLoad();
    void startSave();
    void startDelete();
    void switchToNext();

    static inline gaSaveGameScreen* s_instance = nullptr;
};

// Configures the save game screen and asks the current state manager to switch to it.
void startSaveScreen(gaState* next, int32_t mode, bool throughLoadingScreen);
