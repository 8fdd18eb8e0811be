#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/elSSP.h"

class elScriptContext;
struct lua_State;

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
// the script runs protected, under an instruction budget per call and a memory budget per
// level, so a script that loops or allocates for ever fails like any other script error.
class gaLevelScriptHost {
public:
    // Virtual machine instructions one call may run, and the bytes one level's state may hold.
    static constexpr int32_t kInstructionBudget = 2000000;
    static constexpr int64_t kMemoryBudget = 16 << 20;

    // The one host, made with no context.
    static gaLevelScriptHost* instance();

    // A new context with the functions and "defines"; initialised.
    void init();
    // Drops the context (the level is released).
    void release();
    elScriptContext* getContext() const { return context_.get(); }
    bool isInitialised() const { return initialised_ != 0; }

    // Puts a fresh instruction budget on the next call.
    void beginCall();
    // Counts a failed script call: its message goes to the log, and with failLevel set (a hook
    // of a running level) the level ends as failed.
    void reportError(const char* what, bool failLevel);

    // Bytes the level's state holds (for the memory budget).
    int64_t memoryUsed() const { return bytes_; }

private:
    gaLevelScriptHost() = default;
    void installBudget(lua_State* state);
    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize);
    static void countInstructions(lua_State* state, struct lua_Debug*);

    elSSP<elScriptContext> context_;
    uint8_t initialised_ = 0;
    // The state's own allocator, wrapped by the budget.
    void* (*baseAllocate_)(void*, void*, size_t, size_t) = nullptr;
    void* baseAllocateData_ = nullptr;
    int64_t bytes_ = 0;
    int32_t hooks_ = 0;
};

// Runs a script resource in the context, or in the level's when context is null; true when it ran.
bool runScriptResource(elScriptContext* context, const char* name);
// Runs the level script in the host's context (making it first) and calls its level_load.
// False when the script did not load or run, or level_load failed.
bool loadLevelScript(gaLevelScriptHost& host, const char* path);
// Calls a global function of the level script. False, doing nothing, when there is no context,
// the global is not a function, or another call is running. With result, the function's result's
// truth is stored there (false after a script error).
bool callScriptFunction(gaLevelScriptHost& host, const char* name, const gaScriptArgs* args,
                        uint8_t* result);
