/*
 * Bounds one Lua state by wrapping its allocator: install swaps in allocate, whose user data is
 * the budget, so of finds the budget from any thread of the state. beginCall must precede each
 * call: it resets the instruction count and clock and sets a count hook every kHookInterval
 * instructions. The hook, spend and charge all go through add, which marks the budget spent and
 * sets every-instruction hooks so that each further instruction fails too.
 */
#include "engine/script/elScriptBudget.h"

#include <lua.hpp>

#include "engine/script/elScriptProtected.h"

bool elScriptBudget::install(lua_State* state) {
    // main_ being set means a budget is already in place, so a second install is refused.
    if (state == nullptr || main_ != nullptr) return false;
    auto removeProxies = [](lua_State* s) {
        lua_pushnil(s);
        lua_setfield(s, LUA_GLOBALSINDEX, "newproxy");
        return 0;
    };
    // If removing newproxy fails, the allocator is left unchanged.
    if (!elScriptProtected::run(state, 0, 0, removeProxies)) return false;
    main_ = state;
    bytes_ = 0;
    baseAllocate_ = lua_getallocf(state, &baseAllocateData_);
    lua_setallocf(state, allocate, this);
    beginCall();
    return true;
}

void elScriptBudget::beginCall() {
    instructions_ = 0;
    spent_ = nullptr;
    callStart_ = std::chrono::steady_clock::now();
    if (main_ != nullptr) lua_sethook(main_, countInstructions, LUA_MASKCOUNT, kHookInterval);
}

elScriptBudget* elScriptBudget::of(lua_State* state) {
    if (state == nullptr) return nullptr;
    void* data = nullptr;
    // The allocator doubles as a tag: only a state whose allocator is allocate has a budget, and
    // its user data is that budget.
    return lua_getallocf(state, &data) == allocate ? static_cast<elScriptBudget*>(data) : nullptr;
}

bool elScriptBudget::spend(lua_State* state, int64_t cost) {
    elScriptBudget* budget = of(state);
    return budget == nullptr || budget->add(state, cost);
}

void elScriptBudget::charge(lua_State* state, int64_t cost) {
    if (!spend(state, cost)) luaL_error(state, "%s", of(state)->spent_);
}

bool elScriptBudget::add(lua_State* state, int64_t cost) {
    if (spent_ != nullptr) return false;
    // A cost beyond the whole budget spends it; capping keeps the count from overflowing.
    instructions_ += cost < 0 ? 0 : (cost > limits_.instructions ? limits_.instructions + 1 : cost);
    if (instructions_ > limits_.instructions) {
        spent_ = kInstructionsSpent;
    } else if (std::chrono::steady_clock::now() - callStart_ > limits_.time) {
        spent_ = kTimeSpent;
    } else {
        return true;
    }
    // Hooks are per thread: the one that spent the budget and the main one fail at once, a
    // coroutine at its next hook.
    lua_sethook(state, countInstructions, LUA_MASKCOUNT, 1);
    if (state != main_) lua_sethook(main_, countInstructions, LUA_MASKCOUNT, 1);
    return false;
}

void elScriptBudget::countInstructions(lua_State* state, lua_Debug*) {
    elScriptBudget* budget = of(state);
    // The count is 1000 normally and 1 once spent; after that add returns false at once, so each
    // instruction raises.
    if (budget != nullptr && !budget->add(state, lua_gethookcount(state))) {
        luaL_error(state, "%s", budget->spent_);
    }
}

void* elScriptBudget::allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto& budget = *static_cast<elScriptBudget*>(data);
    const int64_t held = block != nullptr ? static_cast<int64_t>(oldSize) : 0;
    const int64_t wanted = static_cast<int64_t>(newSize);
    // Only growth is checked. With 100 bytes held, a limit of 120 and a 10-byte block grown to 40,
    // the total would be 130, so the request gets null and the block stays.
    if (wanted > held && budget.bytes_ - held + wanted > budget.limits_.bytes) return nullptr;
    void* result = budget.baseAllocate_(budget.baseAllocateData_, block, oldSize, newSize);
    // A free returns null yet still subtracts its bytes; a failed request changes no count.
    if (result != nullptr || newSize == 0) budget.bytes_ += wanted - held;
    return result;
}
