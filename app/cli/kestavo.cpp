// The game executable: the command line (without the program name) as one text, the way the
// entry expects it.
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/WinMain.h"
#include "app/wsMainThread.h"
#include "engine/core/elGame.h"
#include "game/core/gaGame.h"
#include "game/core/gaState.h"
#include "game/frontend/gaFEManager.h"
#include "game/player/gaPlayer.h"
#include "game/presentation/gaPresentation.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    elGame::setFactory(gaGame::create);
    gaRegisterPresentation();
    gaRegisterPlayer();
    gaRegisterFrontEnd();
    wsMainThread::setStateName([]() -> const char* {
        const gaState* state = gaStateManager::currentState();
        return state ? state->getName() : nullptr;
    });
    int result = WinMain(commandLine.c_str(), pfShowCommand::normal);
    // Like the end of a Windows process: threads that are never stopped (the proxy and the
    // audio threads) must not see the static objects torn down under them.
    fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak check a normal end runs: the sanitizer build runs it here, with every
    // thread still alive, so whatever no thread or static object can reach any more is reported.
    __lsan_do_leak_check();
#endif
    std::_Exit(result);
}
