#include "game/frontend/gaSaveGameScreen.h"

#include <new>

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

namespace {

elLayerFader* fader() { return elLayerFader::getInstance(); }

bool fading() {
    elLayerFader* f = fader();
    return f != nullptr && f->isFading();
}

void fadeTo(float target) {
    if (elLayerFader* f = fader()) f->startFade(1, target, 0.3f);
}

}  // namespace

gaSaveGameScreen* gaSaveGameScreen::ensure() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) gaSaveGameScreen();
        if (s_instance != nullptr) s_instance->setName("gaSaveGameScreen");
    }
    return s_instance;
}

gaSaveGameScreen::~gaSaveGameScreen() {
    focusedItem.release();
    screen.release();
    if (s_instance == this) s_instance = nullptr;
}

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
    step = kStart;
}

void gaSaveGameScreen::exit() {
    if (elGraphicsDevice* device = elGraphicsDevice::getInstance()) {
        device->unloadTextureSet(elTextureResource("FE/Common/Tilemaps/WhiteBG"));
        device->unloadTextureSet(elTextureResource("Misc/Loading"));
    }
    focusedItem.release();
    screen.release();
    if (mode == kLoad) applyVolumeSettings(nullptr);
}

void gaSaveGameScreen::update() {
    if (gaJukebox* jukebox = gaJukebox::instance()) jukebox->update();
    // The screen holds no items: one update a step serves.
    if (screen) screen->update(gaGame::stepTime);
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
            gaSaveGameManager::instance()->save();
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
    bool missing = device == nullptr;
    for (int32_t i = 0; !missing && i < saves->getFileCount(); ++i) {
        if (!device->exists(saves->getFile(i).name)) missing = true;
    }
    if (missing) {
        fadeTo(0.0f);
        step = kCreate;
        return;
    }
    if (saves->load()) {
        step = kDone;
    } else {
        saves->deleteFiles();
        step = kCreate;
    }
}

void gaSaveGameScreen::startSave() {
    gaSaveGameManager* saves = gaSaveGameManager::instance();
    if (saves->needsSavingIndicator()) {
        fadeTo(-1.0f);
        step = kSaving;
        return;
    }
    saves->save();
    step = kDone;
}

void gaSaveGameScreen::startDelete() {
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
        if (device->exists(file.name)) device->remove(file.name);
        if (!device->create(file.name, file.totalSize)) {
            for (int32_t made = 0; made < i; ++made) device->remove(saves->getFile(made).name);
            step = kDone;
            return false;
        }
    }
    saves->resetAll();
    if (!saves->save()) {
        step = kDone;
        return false;
    }
    return true;
}

void gaSaveGameScreen::switchToNext() {
    gaState* next = nextState;
    if (next == nullptr) return;
    if (throughLoadingScreen) {
        if (gaLoadingScreen* loading = gaLoadingScreen::get()) {
            loading->gotoState(next);
            return;
        }
    }
    if (gaStateManager* manager = gaStateManager::active()) manager->setState(next);
}
