// A script ("scripts/<name>.luac") read through the file manager and run by the Lua host in a new
// context with the engine's libraries. Scripts may loop or allocate for ever: for the fuzzer the
// state gets an instruction budget and a memory budget, whose errors the host sees as any other
// script error.
#include <lua.hpp>

#include <string>

#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "tests/support/memoryFileManager.h"

namespace {

constexpr int kHookInterval = 1000;
constexpr int kInstructionBudget = 2000;  // hook calls: two million instructions
constexpr int64_t kMemoryBudget = 64 << 20;

struct Budget {
    lua_Alloc allocate = nullptr;
    void* allocateData = nullptr;
    int64_t bytes = 0;  // may go below 0 as blocks made before the budget are freed
    int hooks = 0;
};
Budget g_budget;

void* budgetAllocate(void* data, void* block, size_t oldSize, size_t newSize) {
    Budget& budget = *static_cast<Budget*>(data);
    const int64_t held = block != nullptr ? static_cast<int64_t>(oldSize) : 0;
    const int64_t wanted = static_cast<int64_t>(newSize);
    if (wanted > held && budget.bytes - held + wanted > kMemoryBudget) return nullptr;
    void* result = budget.allocate(budget.allocateData, block, oldSize, newSize);
    if (result != nullptr || newSize == 0) budget.bytes += wanted - held;
    return result;
}

void countInstructions(lua_State* state, lua_Debug*) {
    if (++g_budget.hooks > kInstructionBudget) luaL_error(state, "instruction budget spent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileManager files;
    files.add("scripts/fuzz.luac", std::string(reinterpret_cast<const char*>(data), size));
    elSSP<elScript> script = elScript::create(elResource("fuzz"));
    elSSP<elScriptContext> context(new elScriptContext());
    lua_State* state = context->luaState();
    if (!script || state == nullptr) return 0;

    g_budget = Budget();
    g_budget.allocate = lua_getallocf(state, &g_budget.allocateData);
    // Blocks the state made before this count only when they are freed or resized.
    lua_setallocf(state, budgetAllocate, &g_budget);
    lua_sethook(state, countInstructions, LUA_MASKCOUNT, kHookInterval);
    script->run(*context);
    // A script may have left a global function for the game to call.
    if (context->prepareCall("onUpdate")) {
        context->pushNumber(1.0 / 60.0);
        context->callForBool();
    }
    // The budgets stay on while the state closes: collection metamethods run then too.
    context.release();
    return 0;
}
