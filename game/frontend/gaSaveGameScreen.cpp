/*
 * Runs one save operation per visit as a game state. update drives a step machine from kStart
 * through kCreate or kSaving to kDone, waits out the layer fader between steps, and then hands
 * over to nextState. A load that finds files missing, unusable or partly damaged first keeps the
 * old files beside themselves through gaSaveKeeper. It tells the player through
 * elReportLoadFailure before anything is replaced. unsavedReported is shared by the load, creation
 * and save paths, so once the player has been told that progress will not be kept, noteSave stays
 * silent.
 */
#include "game/frontend/gaSaveGameScreen.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/core/elLoadFailure.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec4.h"
#include "engine/files/elSaveDevice.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/ui/elUIItem.h"
#include "engine/ui/elUIScreen.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaLoadingScreen.h"
#include "game/core/gaMainView.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/frontend/gaSaveKeeper.h"

namespace {

elLayerFader* fader() { return elLayerFader::getInstance(); }

bool fading() {
    elLayerFader* f = fader();
    return f != nullptr && f->isFading();
}

void fadeTo(float target) {
    // Fades layer 1 over 0.3 seconds; the targets used below are 0 and -1.
    if (elLayerFader* f = fader()) f->startFade(1, target, 0.3f);
}

// The chunks as the player knows them, in the save manager's order.
const char* const kChunkWords[gaSaveGameManager::kChunkCount] = {
    "the settings", "the campaign progress", "the statistics"};

// What follows the reason a file was given up on, by what became of it.
std::string keptText(const std::string& path) {
    return "; it is kept as " + path + gaSaveKeeper::kSuffix +
           " and a new save starts from the defaults";
}
constexpr const char* kLeftText =
    "; it cannot be kept aside, so it is left as it is and progress will not be kept";

// Why a load gave a file up, for the player.
std::string faultText(const gaSaveGameManager::LoadReport& report, int32_t expectedSize) {
    using Fault = gaSaveGameManager::LoadFault;
    // none and unopened both fall to the default text. A report size of 1000 against an expected
    // 2048 gives "it holds 1000 bytes instead of 2048".
    switch (report.fault) {
        case Fault::wrongSize:
            return "it holds " + std::to_string(report.size) + " bytes instead of " +
                   std::to_string(expectedSize);
        case Fault::unread: return "reading it failed";
        default: return "it cannot be opened";
    }
}

}  // namespace

gaSaveGameScreen* gaSaveGameScreen::ensure() {
    if (s_instance == nullptr) {
        // With nothrow, a failed allocation leaves the pointer null, and every caller checks for
        // that.
        s_instance = new (std::nothrow) gaSaveGameScreen();
        if (s_instance != nullptr) s_instance->setName("gaSaveGameScreen");
    }
    return s_instance;
}

// Releases the held UI objects. The static pointer is cleared only when it points here, so ensure
// builds a new screen after this one is gone.
gaSaveGameScreen::~gaSaveGameScreen() {
    focusedItem.release();
    screen.release();
    if (s_instance == this) s_instance = nullptr;
}

// The fields are set before setState so that enter and the first update see the new mode and
// target. Without an active manager the screen is configured but never entered.
void startSaveScreen(gaState* next, int32_t mode, bool throughLoadingScreen) {
    gaSaveGameScreen* screen = gaSaveGameScreen::ensure();
    if (screen == nullptr) return;
    screen->nextState = next;
    screen->mode = mode;
    screen->throughLoadingScreen = throughLoadingScreen;
    if (gaStateManager* manager = gaStateManager::active()) manager->setState(screen);
}

void gaSaveGameScreen::enter() {
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->setClearColour(elVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
    }
    screen = new elUIScreen(gaMainView(), 0);
    // Every entry restarts at kStart, so a screen reused for a later operation starts over.
    step = kStart;
}

void gaSaveGameScreen::exit() {
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->unloadTextureSet(elTextureResource("FE/Common/Tilemaps/WhiteBG"));
        device->unloadTextureSet(elTextureResource("Misc/Loading"));
    }
    focusedItem.release();
    screen.release();
    // Only a load changes the volume settings, so only a load reapplies them on leaving.
    if (mode == kLoad) applyVolumeSettings(nullptr);
}

void gaSaveGameScreen::update() {
    if (gaJukebox* jukebox = gaJukebox::instance()) jukebox->update();
    // The screen holds no items: one update a step serves.
    if (screen) screen->update(gaGame::stepTime);
    // kStart dispatches on mode, and any value other than load or save deletes. The later steps
    // wait for the fader before acting.
    switch (step) {
        case kStart:
            if (mode == kLoad) {
                startLoad();
            } else if (mode == kSave) {
                startSave();
            } else {
                startDelete();
            }
            break;
        case kCreate:
            if (fading()) break;
            // On failure, createSaveFiles has already set kDone, so the next update hands over
            // after the fade. On success the switch is immediate. Async rendering is stopped on
            // both outcomes.
            if (createSaveFiles()) {
                if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
                    device->stopAsyncRendering();
                }
                switchToNext();
            } else if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
                device->stopAsyncRendering();
            }
            break;
        case kSaving:
            if (fading()) break;
            // The save runs only once the fade has finished, so it happens while the indicator is
            // shown.
            noteSave(gaSaveGameManager::instance()->save());
            step = kDone;
            if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
                device->stopAsyncRendering();
            }
            break;
        case kDone:
            if (!fading()) switchToNext();
            break;
        default: break;
    }
    // focusedItem follows the screen's focus by item id and changes only when the id does; no item
    // counts as -1.
    if (screen) {
        elUIItem* item = screen->getFocused();
        const int32_t was = focusedItem ? focusedItem->id : -1;
        const int32_t now = item != nullptr ? item->id : -1;
        if (was != now) focusedItem = item;
    }
}

void gaSaveGameScreen::startLoad() {
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    elSaveDevice* device = elSaveDevice::getCurrent();
    // No device counts as missing files. Creation then ends at kDone because it has no device
    // either.
    bool missing = device == nullptr;
    for (int32_t i = 0; !missing && i < saves->getFileCount(); ++i) {
        if (!device->exists(saves->getFile(i).name)) missing = true;
    }
    // Any one missing file sends everything to creation, which makes every file of the table anew
    // from the defaults.
    if (missing) {
        fadeTo(0.0f);
        step = kCreate;
        return;
    }
    // A load that succeeds may still have reset damaged chunks; those files are copied aside
    // before a later save overwrites their areas.
    if (saves->load()) {
        keepDamagedChunks(*device);
        step = kDone;
        return;
    }
    // Nothing the files hold is used: they are kept aside before new ones take their place,
    // and stay as they are when they cannot be.
    if (!keepUnusableFiles(*device)) {
        step = kDone;
        return;
    }
    saves->deleteFiles();
    step = kCreate;
}

bool gaSaveGameScreen::keepUnusableFiles(elSaveDevice& device) {
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    const gaSaveGameManager::LoadReport& report = saves->getLoadReport();
    bool kept = true;
    for (int32_t i = 0; i < saves->getFileCount(); ++i) {
        const gaSaveGameManager::File& file = saves->getFile(i);
        const std::string path = gaSaveKeeper::pathOf(device, file.name);
        // A report.file below 0 names no file, so every file gets the fault text. Otherwise only
        // the faulty file does, and the others are given up with it.
        std::string why = i == report.file || report.file < 0
                              ? faultText(report, file.totalSize)
                              : "it cannot be used without the rest of the save";
        // The loop continues after a failed move, so every file is reported and each one that
        // cannot be moved is marked as left.
        if (gaSaveKeeper::moveAside(device, file.name)) {
            why += keptText(path);
        } else {
            why += kLeftText;
            saves->leaveAsItIs(i);
            unsavedReported = true;
            kept = false;
        }
        elReportLoadFailure(path.c_str(), why.c_str());
    }
    return kept;
}

bool gaSaveGameScreen::makeRoomFor(elSaveDevice& device, int32_t index) {
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    const char* name = saves->getFile(index).name;
    const std::string path = gaSaveKeeper::pathOf(device, name);
    // Whatever is still there now is something the device could not open.
    if (gaSaveKeeper::moveAside(device, name)) {
        elReportLoadFailure(path.c_str(), ("it cannot be opened" + keptText(path)).c_str());
        return true;
    }
    // The move failed, so what is at the name decides. Something that is not a regular file is
    // reported and creation goes ahead; a regular file that can be neither opened nor moved stops
    // the creation.
    switch (device.kindOf(name)) {
        case elSaveDevice::Kind::other:
            elReportLoadFailure(path.c_str(),
                                "it is not a regular file; a new save starts from the defaults "
                                "in its place");
            return true;
        case elSaveDevice::Kind::file:
            elReportLoadFailure(path.c_str(),
                                (std::string("it cannot be opened") + kLeftText).c_str());
            saves->leaveAsItIs(index);
            unsavedReported = true;
            return false;
        default: return true;  // nothing, or a folder, on which the creation fails
    }
}

void gaSaveGameScreen::keepDamagedChunks(elSaveDevice& device) {
    const gaSaveGameManager* saves = gaSaveGameManager::instance();
    const gaSaveGameManager::LoadReport& report = saves->getLoadReport();
    for (int32_t i = 0; i < saves->getFileCount(); ++i) {
        std::string why;
        int32_t count = 0;
        // The failed chunks of one file are joined by "and". Settings and statistics failing
        // together give "the settings and the statistics are damaged and start again from the
        // defaults; …".
        for (int32_t chunk = 0; chunk < gaSaveGameManager::kChunkCount; ++chunk) {
            if (!report.checkFailed[chunk] || saves->getChunkFile(chunk) != i) continue;
            if (count++ > 0) why += " and ";
            why += kChunkWords[chunk];
        }
        if (count == 0) continue;
        const char* name = saves->getFile(i).name;
        const std::string path = gaSaveKeeper::pathOf(device, name);
        why += count == 1 ? " is damaged and starts" : " are damaged and start";
        why += " again from the defaults; ";
        // The file is copied rather than moved, since its undamaged chunks stay in use.
        why += gaSaveKeeper::copyAside(device, name)
                   ? "the file as it was is kept as " + path + gaSaveKeeper::kSuffix
                   : std::string("a copy of the file as it was could not be kept");
        elReportLoadFailure(path.c_str(), why.c_str());
    }
}

void gaSaveGameScreen::noteSave(bool saved) {
    if (saved || unsavedReported) return;
    unsavedReported = true;
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    elSaveDevice* device = elSaveDevice::getCurrent();
    // Only the first file is named. With no files the name is empty, and without a device the path
    // is the bare name.
    const char* name = saves->getFileCount() > 0 ? saves->getFile(0).name : "";
    const std::string path = device != nullptr ? gaSaveKeeper::pathOf(*device, name) : name;
    std::fprintf(stderr,
                 "Kestavo: could not write %s: the game goes on, but progress will not be kept\n",
                 path.c_str());
}

void gaSaveGameScreen::startSave() {
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    // Enough dirty weight means the indicator is shown: fade, then save at kSaving. Otherwise the
    // save happens at once, with no fade.
    if (saves->needsSavingIndicator()) {
        fadeTo(-1.0f);
        step = kSaving;
        return;
    }
    noteSave(saves->save());
    step = kDone;
}

void gaSaveGameScreen::startDelete() {
    // The files are removed before the fade starts; kDone waits for the fade to end, then hands
    // over.
    gaSaveGameManager::instance()->deleteFiles();
    fadeTo(-1.0f);
    step = kDone;
}

bool gaSaveGameScreen::createSaveFiles() {
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    elSaveDevice* device = elSaveDevice::getCurrent();
    if (device == nullptr) {
        step = kDone;
        return false;
    }
    for (int32_t i = 0; i < saves->getFileCount(); ++i) {
        const gaSaveGameManager::File& file = saves->getFile(i);
        // Files are made in table order. On a failure, those made before index i are removed, so
        // no partial set remains.
        const bool room = makeRoomFor(*device, i);
        if (!room || !device->create(file.name, file.totalSize)) {
            for (int32_t made = 0; made < i; ++made) device->remove(saves->getFile(made).name);
            step = kDone;
            noteSave(false);
            return false;
        }
    }
    // New files hold no valid chunk, so every chunk goes back to its defaults and the save writes
    // each one. If that first save fails, the files stay but false is returned.
    saves->resetAll();
    const bool saved = saves->save();
    noteSave(saved);
    if (!saved) {
        step = kDone;
        return false;
    }
    return true;
}

void gaSaveGameScreen::switchToNext() {
    gaState* next = nextState;
    // With no next state the screen stays current. When no loading screen exists, the switch is
    // made directly instead.
    if (next == nullptr) return;
    if (throughLoadingScreen) {
        if (gaLoadingScreen* loading = gaLoadingScreen::get()) {
            loading->gotoState(next);
            return;
        }
    }
    if (gaStateManager* manager = gaStateManager::active()) manager->setState(next);
}
