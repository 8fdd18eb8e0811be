/*
 * Checks Lua scripts at data build time by compiling each one in a throwaway Lua state and then
 * closing the state, so no script runs. elCheckScriptsUnder lists a folder recursively through
 * elListFolder, reads each Lua file whole, and passes it to elCheckScriptSyntax with its path as
 * the chunk name.
 */
#include "tools/elScriptSyntaxCheck.h"

#include <lua.hpp>

#include <filesystem>

#include "engine/script/elScriptLibraries.h"
#include "tools/elSourceFiles.h"

bool elCheckScriptSyntax(const std::string& text, const std::string& chunkName, std::string& error) {
    if (elIsPrecompiledChunk(text.data(), text.size())) {
        error = chunkName + ": precompiled chunks are not accepted; store Lua text";
        return false;
    }
    lua_State* state = luaL_newstate();
    if (state == nullptr) {
        error = chunkName + ": out of memory";
        return false;
    }
    // The "@" prefix makes Lua treat the chunk name as a file name, so a parser message reads
    // "path:line: ..." rather than quoting the source text.
    const std::string name = "@" + chunkName;
    const bool parsed = luaL_loadbuffer(state, text.data(), text.size(), name.c_str()) == 0;
    if (!parsed) {
        const char* message = lua_tostring(state, -1);
        error = message != nullptr ? message : chunkName + ": cannot be parsed";
    }
    lua_close(state);
    return parsed;
}

bool elCheckScriptsUnder(const std::string& folder, std::vector<std::string>& errors) {
    elFolderListing listing;
    std::string error;
    if (!elListFolder(folder, true, listing, error)) {
        errors.push_back(error);
        return false;
    }
    for (const std::string& relative : listing.files) {
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        // ".luac" files are parsed too, so a precompiled chunk under that name is refused rather
        // than silently skipped.
        if (path.extension() != ".lua" && path.extension() != ".luac") continue;
        std::string text;
        if (!elReadWholeFile(path.string(), text, error) ||
            !elCheckScriptSyntax(text, path.string(), error)) {
            errors.push_back(error);
            return false;
        }
    }
    return true;
}
