#pragma once

#include <cstdint>

#include "engine/core/wsThread.h"

class wsThreadProxy;

// The game thread: starts the engine's services in their order, runs the game's frame loop
// until a quit is requested, and shuts the services down again. All game logic and every
// per-frame engine update run here.
class wsMainThread : public wsThread {
public:
    static constexpr const char* kMuteSwitches[] = {"-mutesound", "-nosound"};
    // Shows the statistics overlay with every part switched on.
    static constexpr const char* kStatisticsSwitch = "-stats";
    static constexpr uint32_t kStatisticsFlags = 0x1F;

    // Makes the one game-thread object unless it exists.
    static void create();
    static wsMainThread* get() { return s_thread; }

    wsMainThread();
    ~wsMainThread() override;

    // The lower-cased command line, which the program entry keeps for the whole run.
    void setCommandLine(const char* commandLine) { commandLine_ = commandLine; }

    // 0 after a normal run, -1 when the data packs could not be mounted.
    int run() override;

private:
    bool startServices();
    void runFrames();
    void stopServices();

    static inline wsMainThread* s_thread = nullptr;

    const char* commandLine_ = "";
    wsThreadProxy* proxy_ = nullptr;
};
