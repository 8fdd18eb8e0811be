#pragma once

#include <string>
#include <vector>

// Load errors of scripts are silent in the game, so the data build parses every script first.

// Parses Lua text without running it. False with the parser's message for a syntax error, and
// for a precompiled chunk, which the engine refuses.
bool elCheckScriptSyntax(const std::string& text, const std::string& chunkName, std::string& error);

// Parses every ".lua" and ".luac" file under a folder, in path order, and stops at the first
// one that fails; false with its message.
bool elCheckScriptsUnder(const std::string& folder, std::vector<std::string>& errors);
