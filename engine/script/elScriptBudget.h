#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

struct lua_State;

// Budgets over one Lua state whose scripts come from outside: the instructions and the wall-clock
// time one call may take, and the bytes the state may hold. A script that loops, allocates or
// makes the host work for ever then fails like any other script error.
//
// Instructions are counted by a hook every kHookInterval instructions; the hook also looks at the
// clock, which catches instructions whose own cost is large (comparing long strings, copying many
// values). Work that native and library functions do for a script is charged by them in
// instruction equivalents (spend, charge). Once a call's budget is spent, every further
// instruction of that call fails too, so a script catching the error with pcall cannot go on.
//
// Collection metamethods run with hooks off, where no budget could stop them: a state under a
// budget has no newproxy, the only way a script makes a value with one. The budget lives as long
// as its state (the owning context holds it). Game thread only.
class elScriptBudget {
public:
    struct Limits {
        int64_t instructions;
        int64_t bytes;
        std::chrono::milliseconds time;
    };

    static constexpr int kHookInterval = 1000;
    static constexpr const char* kInstructionsSpent = "instruction budget spent";
    static constexpr const char* kTimeSpent = "time budget spent";

    explicit elScriptBudget(const Limits& limits) : limits_(limits) {}
    elScriptBudget(const elScriptBudget&) = delete;
    elScriptBudget& operator=(const elScriptBudget&) = delete;

    // Puts the budget on a new state before any script has run in it. False when the state could
    // not be changed.
    bool install(lua_State* state);
    // A fresh instruction and time budget for the next call.
    void beginCall();

    // Bytes the state holds (blocks it made before install count when they are freed).
    int64_t memoryUsed() const { return bytes_; }
    // Why the current call's budget is spent; null while it is not.
    const char* spentReason() const { return spent_; }

    // The budget the state runs under; null when it has none.
    static elScriptBudget* of(lua_State* state);
    // Counts work done for the state's current call. False once the budget is spent; a state
    // without a budget always has room.
    static bool spend(lua_State* state, int64_t cost);
    // The same for a Lua C function, which may raise: a spent budget raises its error.
    static void charge(lua_State* state, int64_t cost);

private:
    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize);
    static void countInstructions(lua_State* state, struct lua_Debug*);
    // Adds the cost and checks both limits; marks the budget spent (and every thread of the state
    // fails at its next instruction) when one is exceeded.
    bool add(lua_State* state, int64_t cost);

    Limits limits_;
    lua_State* main_ = nullptr;
    void* (*baseAllocate_)(void*, void*, size_t, size_t) = nullptr;
    void* baseAllocateData_ = nullptr;
    int64_t bytes_ = 0;
    int64_t instructions_ = 0;
    std::chrono::steady_clock::time_point callStart_{};
    const char* spent_ = nullptr;
};
