#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "engine/core/elSSP.h"

class elScriptContext;

// The arguments of a level-script hook: up to eight of the kinds int, float, text and bool.
struct gaScriptArgs {
    static constexpr int32_t kMax = 8;
    enum Kind : int32_t { kInt = 0, kFloat = 1, kString = 2, kBool = 3 };
    struct Entry {
        int32_t kind;
        union {
            int32_t i;
            float f;
            const char* s;
            uint8_t b;
        };
    };

    Entry entries[kMax];
    int32_t count = 0;

    gaScriptArgs& addInt(int32_t value);
    gaScriptArgs& addFloat(float value);
    gaScriptArgs& addString(const char* value);
    gaScriptArgs& addBool(bool value);
};

// The Lua context a level's script runs in: a fresh one for every level, with the base and game
// functions registered and "defines" run, dropped when the level is released. Every call into
// the script runs protected, under an instruction and a time budget per call and a memory budget
// per level (elScriptBudget), so a script that loops, allocates or makes the game work for ever
// fails like any other script error.
//
// A hook that fails ends the level as failed, and the script is not called again in that attempt:
// its state may be half-changed, and each further call could spend a whole budget. The level's
// reset hook ("levelReset", raised when an attempt starts) gives it another chance; its error is
// printed once.
class gaLevelScriptHost {
public:
    // Virtual machine instructions (or their equivalent in work done for the script) and the
    // wall-clock time one call may take, and the bytes one level's state may hold. The time is far
    // beyond what a level's hook needs even on a busy machine; it stops instructions whose own
    // cost is large.
    static constexpr int64_t kInstructionBudget = 2000000;
    static constexpr std::chrono::milliseconds kTimeBudget{500};
    static constexpr int64_t kMemoryBudget = 16 << 20;
    // The hook that starts every attempt of a level.
    static constexpr const char* kResetHook = "levelReset";

    // The one host, made with no context.
    static gaLevelScriptHost* instance();

    // A new context with the functions and "defines"; initialised.
    void init();
    // Drops the context (the level is released).
    void release();
    elScriptContext* getContext() const { return context_.get(); }
    bool isInitialised() const { return initialised_ != 0; }
    // A hook failed in this attempt: no hook but the reset hook runs.
    bool isFaulted() const { return faulted_ != 0; }

    // Puts a fresh instruction and time budget on the next call.
    void beginCall();
    // The same before a hook; false, for a silenced script, when the hook is not the reset hook.
    bool beginHook(const char* name);
    // Counts a failed script call: its message goes to the log, and with failLevel set (a hook
    // of a running level) the level ends as failed and the script is silenced until the reset
    // hook.
    void reportError(const char* what, bool failLevel);

    // Bytes the level's state holds (for the memory budget).
    int64_t memoryUsed() const;

private:
    gaLevelScriptHost() = default;

    elSSP<elScriptContext> context_;
    uint8_t initialised_ = 0;
    uint8_t faulted_ = 0;
};

// Runs a script resource in the context, or in the level's when context is null; true when it ran.
bool runScriptResource(elScriptContext* context, const char* name);
// Runs the level script in the host's context (making it first) and calls its level_load.
// False when the script did not load or run, or level_load failed.
bool loadLevelScript(gaLevelScriptHost& host, const char* path);
// Calls a global function of the level script. False, doing nothing, when there is no context,
// the global is not a function, or another call is running. With result, the function's result's
// truth is stored there (false after a script error). A failure of the look-up (a metamethod of
// the globals that raised or spent the budget), of an argument or of the call is reported and
// fails the level.
bool callScriptFunction(gaLevelScriptHost& host, const char* name, const gaScriptArgs* args,
                        uint8_t* result);
