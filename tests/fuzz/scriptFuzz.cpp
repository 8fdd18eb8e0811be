// A script ("scripts/<name>.luac") read through the file manager and run by the Lua host in a new
// context with the engine's libraries. Scripts may loop or allocate for ever: the state has the
// budgets of a configuration script (elScriptBudget), whose errors the host sees as any other
// script error.
#include <string>

#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "tests/support/memoryFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryFileManager files;
    files.add("scripts/fuzz.luac", std::string(reinterpret_cast<const char*>(data), size));
    elSSP<elScript> script = elScript::create(elResource("fuzz"));
    elSSP<elScriptContext> context(new elScriptContext());
    if (!script || !context->setBudget(elScriptContext::kResourceBudget)) return 0;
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
