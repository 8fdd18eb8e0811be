#include "tools/elScriptSyntaxCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>

#include "engine/script/elScriptLibraries.h"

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
    namespace fs = std::filesystem;
    std::error_code failure;
    std::vector<fs::path> scripts;
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        const fs::path& path = it->path();
        if (it->is_regular_file() && (path.extension() == ".lua" || path.extension() == ".luac")) {
            scripts.push_back(path);
        }
    }
    if (failure) {
        errors.push_back(folder + ": " + failure.message());
        return false;
    }
    std::sort(scripts.begin(), scripts.end());
    for (const fs::path& path : scripts) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !elCheckScriptSyntax(text.str(), path.string(), error)) {
            errors.push_back(error.empty() ? path.string() + ": cannot be read" : error);
            return false;
        }
    }
    return true;
}
