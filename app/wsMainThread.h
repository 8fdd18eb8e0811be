#pragma once

#include <cstdint>
#include <string>

#include "engine/core/wsThread.h"

class pfPadScript;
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

    // A test's pad script (null: none), played one step per frame. While one plays, every frame
    // advances the game by one display period, however long it took, so the script's frames are
    // the game's; each change of the game's state is written to the error stream as
    // "state: <name>".
    void setInputScript(pfPadScript* script) { script_ = script; }
    // What names the game's current state for a script to wait on; set once before the start.
    using StateName = const char* (*)();
    static void setStateName(StateName name) { s_stateName = name; }

    // 0 after a normal run, -1 when the data packs could not be mounted.
    int run() override;

private:
    bool startServices();
    void runFrames();
    void stopServices();
    // One frame of the pad script; the current state's name is reported on a change.
    void playScript(std::string& lastState);

    static inline wsMainThread* s_thread = nullptr;
    static inline StateName s_stateName = nullptr;

    const char* commandLine_ = "";
    wsThreadProxy* proxy_ = nullptr;
    pfPadScript* script_ = nullptr;
};
