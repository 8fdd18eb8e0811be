#pragma once

// An instruction budget and a memory budget for a Lua state run by a fuzz target: scripts may
// loop or allocate for ever, and the budgets turn that into a script error the host sees as any
// other. Both stay on until the state is closed, since collection metamethods run then too.
#include <lua.hpp>

#include <cstdint>

class ScriptBudget {
public:
    static constexpr int kHookInterval = 1000;
    static constexpr int kInstructionBudget = 2000;  // hook calls: two million instructions
    static constexpr int64_t kMemoryBudget = 64 << 20;

    // Puts a fresh budget on the state.
    static void install(lua_State* state) {
        Budget& budget = current();
        budget = Budget();
        budget.allocate = lua_getallocf(state, &budget.allocateData);
        // Blocks the state made before this count only when they are freed or resized.
        lua_setallocf(state, allocate, &budget);
        lua_sethook(state, countInstructions, LUA_MASKCOUNT, kHookInterval);
    }

private:
    struct Budget {
        lua_Alloc allocate = nullptr;
        void* allocateData = nullptr;
        int64_t bytes = 0;  // may go below 0 as blocks made before the budget are freed
        int hooks = 0;
    };

    static Budget& current() {
        static Budget budget;
        return budget;
    }

    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
        Budget& budget = *static_cast<Budget*>(data);
        const int64_t held = block != nullptr ? static_cast<int64_t>(oldSize) : 0;
        const int64_t wanted = static_cast<int64_t>(newSize);
        if (wanted > held && budget.bytes - held + wanted > kMemoryBudget) return nullptr;
        void* result = budget.allocate(budget.allocateData, block, oldSize, newSize);
        if (result != nullptr || newSize == 0) budget.bytes += wanted - held;
        return result;
    }

    static void countInstructions(lua_State* state, lua_Debug*) {
        if (++current().hooks > kInstructionBudget) luaL_error(state, "instruction budget spent");
    }
};
