#pragma once

#include <cstddef>

struct lua_State;

// Opens the libraries scripts may use in a new state and removes everything else:
//  - the base library without dofile and loadfile; load and loadstring accept Lua text only;
//  - coroutine and table; the table functions whose work follows a length or a position the
//    script gives charge that work to the state's budget (elScriptBudget) first;
//  - math limited to abs, ceil, cos, deg, exp, floor, log, log10, max, min, rad, sin, sqrt, pi.
// There is no string, io, os, package or debug library. Runs protected; false when the state ran
// out of memory on the way.
bool elOpenScriptLibraries(lua_State* state);

// True when a chunk's bytes are precompiled Lua. Such chunks are refused everywhere: the runtime
// does not verify bytecode, so a crafted chunk could corrupt the interpreter.
bool elIsPrecompiledChunk(const char* bytes, size_t length);
