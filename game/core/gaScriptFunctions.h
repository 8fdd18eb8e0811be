#pragma once

#include <vector>

class elScriptContext;

// The native functions of the level scripts. The base set (script loading, debug output, the
// platform questions) also serves the campaign's context; the game set reaches the level world,
// the ship, the tutorials and the time scale. A name that finds no object is ignored, and so is
// every function that needs the ship while it does not exist yet (during the level's load).
void registerBaseScriptFunctions(elScriptContext& context);
void registerGameScriptFunctions(elScriptContext& context);
// The game set's names, in the order they are registered.
std::vector<const char*> gameScriptFunctionNames();
