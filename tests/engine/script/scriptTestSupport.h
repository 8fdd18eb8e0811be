/*
 * Helpers that make a new owning script context and run source text in it under the chunk name
 * "test".
 */
#pragma once

#include <cstring>

#include "engine/core/elSSP.h"
#include "engine/script/elScriptContext.h"

// A new owning context with a script run in it.
inline elSSP<elScriptContext> contextRunning(const char* script) {
    elSSP<elScriptContext> context(new elScriptContext());
    // A null script, or a state that did not open, leaves the context empty.
    // contextRunning(nullptr) therefore gives a bare context.
    if (context->luaState() != nullptr && script != nullptr) {
        context->runBuffer(script, std::strlen(script), "test");
    }
    return context;
}

inline bool run(const elSSP<elScriptContext>& context, const char* script) {
    return context->runBuffer(script, std::strlen(script), "test");
}
