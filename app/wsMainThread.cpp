#include "app/wsMainThread.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/audio/wsAudioManager.h"
#include "engine/core/elErrorText.h"
#include "engine/core/elGame.h"
#include "engine/core/elStringTable.h"
#include "engine/core/wsSystem.h"
#include "engine/core/wsThreadProxy.h"
#include "engine/files/wsFileManager.h"
#include "engine/files/wsSaveDevice.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/wsDebugTextQueue.h"
#include "engine/graphics/wsDrawPrim.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsWindow.h"
#include "engine/input/wsInputManager.h"
#include "engine/physics/wsCollisionDevice3d.h"
#include "engine/tools/elModelViewer.h"
#include "engine/tools/wsNetwork.h"
#include "engine/tools/wsSceneLink.h"
#include "engine/ui/elUIManager.h"
#include "platform/input/pfPadScript.h"

void wsMainThread::create() {
    if (!s_thread) new (std::nothrow) wsMainThread();
}

wsMainThread::wsMainThread() : wsThread(1) { s_thread = this; }

wsMainThread::~wsMainThread() {
    if (s_thread == this) s_thread = nullptr;
}

int wsMainThread::run() {
    if (!startServices()) return -1;
    runFrames();
    stopServices();
    return 0;
}

bool wsMainThread::startServices() {
    wsFileManager::create();
    wsGraphicsDevice::create();
    wsDrawPrim::create();
    wsAudioManager* audio = wsAudioManager::create();
    // Sound pauses while the game window is in the background.
    if (audio)
        audio->setForegroundTest([] { return wsGraphicsDevice::get()->isWindowForeground(); });
    wsCollisionDevice3d::create();
    wsNetwork::create();
    createSceneLink();
    elLayerFader::ensure();
    elStringTable::create();
    getDebugTextQueues();
    elUIManager::ensure();
    wsInputManager::get()->createDevices();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    // The developer's overlay: frame rates, timing bars, draw calls, debug text, heap use.
    if (strstr(commandLine_, kStatisticsSwitch)) device->debugFlags = kStatisticsFlags;
    device->initGameSide();
    // It waits until a loading screen asks for it; a thread that cannot start leaves loading
    // screens still.
    device->startAsyncThread();

    wsFileManager* files = wsFileManager::get();
    elGame* game = elGame::getInstance();
    if (!files->mountPacks()) {
        device->shutdown();
        showErrorBox(files->getErrorText().c_str());
        return false;
    }
    if (audio) audio->init();
    wsSaveDevice::get()->buildSavePath();

    // The model viewer, when asked for, takes the game's place.
    if (elModelViewer::isRequested(commandLine_)) elModelViewer::create(commandLine_);
    if (!elModelViewer::get()) game->init();
    for (const char* mute : kMuteSwitches) {
        if (audio && strstr(commandLine_, mute)) audio->setMute(true);
    }
    // The helper thread's debug-text queue is handed over whenever its update has ended.
    proxy_ = new (std::nothrow) wsThreadProxy(game, [] { flushDebugText(1); });
    game->proxy = proxy_;
    return true;
}

void wsMainThread::runFrames() {
    wsSystem* system = wsSystem::get();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    wsInputManager* input = wsInputManager::get();
    wsAudioManager* audio = wsAudioManager::get();
    elFileManager* files = elFileManager::getInstance();
    elGame* game = elGame::getInstance();
    wsWindow* window = wsWindow::get();
    elLayerFader* fader = elLayerFader::ensure();

    uint32_t frames = 1;
    std::string lastState;
    while (!system->isQuitRequested()) {
        if (script_) {
            frames = 1;
            playScript(lastState);
        }
        float period = device->getDisplayPeriod();
        input->updatePads(static_cast<float>(frames) * period);
        // The rest of the frame still runs after a quit request; the loop ends at its test.
        if (window && window->takeCloseRequest() && !game->onCloseRequest()) system->requestQuit();
        if (elModelViewer* viewer = elModelViewer::get())
            viewer->update(static_cast<int32_t>(frames), period);
        else
            game->update(static_cast<int32_t>(frames), period);
        if (fader) fader->update(frames, period);
        if (audio) audio->update(static_cast<int32_t>(frames), period);
        frames = device->present();
        files->pumpLoadQueue();
        flushDebugText(0);
    }
}

void wsMainThread::playScript(std::string& lastState) {
    const char* state = s_stateName ? s_stateName() : nullptr;
    if (!state) state = "";
    if (lastState != state) {
        lastState = state;
        std::fprintf(stderr, "state: %s\n", state);
    }
    script_->advance(state);
    if (script_->quitRequested()) wsSystem::get()->requestQuit();
}

void wsMainThread::stopServices() {
    // A quit from inside a level leaves it first, while every service still runs: nothing of
    // the level outlives them.
    if (!elModelViewer::get()) {
        if (elGame* game = elGame::getInstance()) game->shutdown();
    }
    if (proxy_) proxy_->quit();
    if (elSceneLink* link = elSceneLink::getInstance()) link->shutdown();
    wsGraphicsDevice::get()->shutdown();
    // With the renderer drained the viewer's scene can go; its animation layers would otherwise
    // end the process held only from block-pool memory, where the leak check cannot see them.
    delete elModelViewer::get();
    // The music streams and every voice end here, while the game's objects still hold them:
    // the process ends without tearing those objects down.
    if (wsAudioManager* audio = wsAudioManager::get()) audio->shutdown();
    wsFileManager::get()->shutdownFiles();
}
