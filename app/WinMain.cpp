#include "app/WinMain.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/wsMainThread.h"
#include "engine/core/elClock.h"
#include "engine/core/wsMemory.h"
#include "engine/core/wsSystem.h"
#include "engine/files/wsSaveDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsWindow.h"
#include "engine/input/wsInputManager.h"
#include "platform/input/pfPadScript.h"
#include "platform/input/pfSdlPads.h"
#include "platform/kernel/pfClock.h"
#include "platform/kernel/pfInstanceLock.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/kernel/pfTerminationSignals.h"

namespace {

constexpr const char* kInstanceName = "VARNEL";
constexpr const char* kNoCounterText =
    "This game requires that a high-resolution performance counter is available, however none "
    "was detected. The game will now exit.";
constexpr const char* kNoLockText =
    "Kestavo: no single-instance lock could be made (no private folder for it); another copy of "
    "the game could run at the same time.\n";
// Names a pad script that plays in place of the real pads: the way tests drive the game.
constexpr const char* kInputScriptVariable = "KESTAVO_INPUT_SCRIPT";

std::atomic<uint32_t> s_signalEndWaitMs{kGameEndWaitMs};

[[noreturn]] void endWithoutTheGameThread(const char* request, uint32_t waitedMs) {
    std::fprintf(stderr,
                 "Kestavo: the game thread did not end within %g seconds of %s; the program "
                 "ends without it.\n",
                 waitedMs / 1000.0, request);
    std::_Exit(-1);
}

// On the signal-watching thread: the same quit the main menu asks for, then the bounded wait
// (a game that ends in time ends the process, and this thread with it).
void onTerminationSignal(int signal) {
    if (wsSystem* system = wsSystem::get()) system->requestQuit();
    const uint32_t wait = s_signalEndWaitMs.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    endWithoutTheGameThread(signal == SIGINT ? "the interrupt" : "the termination request", wait);
}

// Window thread: a close the game thread has not taken for the whole wait ends the program.
// The game thread takes it at its next frame; the time counts from when it was first seen.
void checkUntakenClose(std::optional<std::chrono::steady_clock::time_point>& firstSeen,
                       uint32_t waitMs) {
    wsWindow* window = wsWindow::get();
    if (!window || window->closeRequested.load() == 0) {
        firstSeen.reset();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!firstSeen) firstSeen = now;
    if (now - *firstSeen >= std::chrono::milliseconds(waitMs))
        endWithoutTheGameThread("the close request", waitMs);
}

}  // namespace

void watchTerminationSignals(uint32_t endWaitMs) {
    s_signalEndWaitMs.store(endWaitMs);
    pfWatchTerminationSignals(onTerminationSignal);
}

int WinMain(const char* commandLine, pfShowCommand show) {
    const pfInstanceLockResult lock = pfAcquireInstanceLock(kInstanceName);
    if (lock == pfInstanceLockResult::heldElsewhere) return -2;
    // Without a lock the game still runs, but a second copy could then run beside it.
    if (lock == pfInstanceLockResult::unavailable) std::fputs(kNoLockText, stderr);

    int64_t frequency = 0;
    if (!pfQueryCounterFrequency(frequency)) {
        pfShowMessageBox(kNoCounterText, "Error", pfMessageIcon::error);
        return -1;
    }
    g_ticksPerMicrosecond = static_cast<double>(frequency) / 1000000.0;
    wsMemory::startup();

    // A script that was asked for but cannot be read ends the run before anything starts.
    pfPadScript script;
    const char* scriptPath = std::getenv(kInputScriptVariable);
    if (scriptPath) {
        std::string error;
        if (!script.load(scriptPath, error)) {
            std::fprintf(stderr, "Kestavo: input script %s: %s\n", scriptPath, error.c_str());
            return -1;
        }
        std::fprintf(stderr, "Kestavo: playing the input script %s\n", scriptPath);
    }

    std::string lowered(commandLine ? commandLine : "");
    for (char& c : lowered) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));

    wsSystem::create();
    // Before the renderer starts the first threads, so that none of them takes the signals.
    watchTerminationSignals();
    wsInputManager::create();
    wsSaveDevice::create();
    wsSaveDevice::get()->buildSavePath();

    wsRenderer::create();
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer->startup(lowered.c_str(), show)) {
        wsSystem::get()->getPCSystem()->requestQuit();
        return -1;
    }
    // The window and the pads exist from here on: SDL's events are pumped on this thread.
    wsInputManager::get()->setWindow(wsWindow::get());
    pfSdlPads pads;
    if (scriptPath)
        pfSetPadSource(&script);
    else if (pads.open())
        pfSetPadSource(&pads);

    wsMainThread::create();
    wsMainThread* game = wsMainThread::get();
    game->setCommandLine(lowered.c_str());
    if (scriptPath) game->setInputScript(&script);
    if (!game->start(false)) return -1;
    int result = runWindowThread(*renderer, *game);
    pads.close();
    return result;
}

int runWindowThread(wsRenderer& renderer, wsMainThread& game, uint32_t endWaitMs) {
    wsSystem* system = wsSystem::get();
    // A game thread that ends on its own hands nothing over any more: the renderer's wait for
    // a packet ends with it.
    renderer.watchProducer(game.getEndedEvent());
    std::optional<std::chrono::steady_clock::time_point> closeSeen;
    for (;;) {
        if (system->isQuitRequested()) break;
        pumpMessages();
        if (system->isQuitRequested()) break;
        if (game.hasEnded()) break;
        checkUntakenClose(closeSeen, endWaitMs);
        renderer.renderFrame();
    }
    renderer.stop();
    if (game.wait(endWaitMs) != pfWaitResult::signalled)
        endWithoutTheGameThread("the request to quit", endWaitMs);
    int gameResult = game.join();
    renderer.shutdown();
    renderer.watchProducer(nullptr);
    // A game thread that could not start the game reports its failure as the program's.
    return gameResult;
}
