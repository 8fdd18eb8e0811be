#include "engine/script/elScriptLibraries.h"

#include <lua.hpp>

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/script/elScriptBudget.h"

namespace {

const char* const kBaseNames[] = {
    "assert",  "collectgarbage", "error",   "gcinfo",   "getfenv",   "getmetatable",
    "load",    "loadstring",     "next",    "pcall",    "print",     "rawequal",
    "rawget",  "rawset",         "select",  "setfenv",  "setmetatable", "tonumber",
    "tostring", "type",          "unpack",  "xpcall",   "ipairs",    "pairs",
    "newproxy", "_G",            "_VERSION", "coroutine", "table",   "math",  nullptr};
const char* const kCoroutineNames[] = {"create", "resume", "running", "status",
                                       "wrap",   "yield",  nullptr};
const char* const kTableNames[] = {"concat", "foreach", "foreachi", "getn", "maxn",
                                   "insert", "remove",  "setn",     "sort", nullptr};
const char* const kMathNames[] = {"abs", "ceil", "cos", "deg", "exp",  "floor", "log10", "log",
                                  "max", "min",  "rad", "sin", "sqrt", "pi",    nullptr};

bool listed(const char* const* names, const char* name) {
    for (; *names != nullptr; ++names) {
        if (std::strcmp(*names, name) == 0) return true;
    }
    return false;
}

// Clears every field of the table on the stack top whose key is not listed. Clearing fields
// while traversing is allowed.
void keepOnly(lua_State* state, const char* const* names) {
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        lua_pop(state, 1);
        if (lua_type(state, -1) != LUA_TSTRING || !listed(names, lua_tostring(state, -1))) {
            lua_pushvalue(state, -1);
            lua_pushnil(state);
            lua_rawset(state, -4);
        }
    }
}

void trimLibrary(lua_State* state, const char* name, const char* const* names) {
    lua_getfield(state, LUA_GLOBALSINDEX, name);
    if (lua_istable(state, -1)) keepOnly(state, names);
    lua_pop(state, 1);
}

// Returns what the base library's loaders return: the chunk, or nil and a message.
int loadResult(lua_State* state, int status) {
    if (status == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int refusePrecompiled(lua_State* state) {
    lua_pushnil(state);
    lua_pushliteral(state, "precompiled chunks are not accepted");
    return 2;
}

// loadstring (text [, chunk name]) for Lua text only.
int loadTextString(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* chunkName = luaL_optstring(state, 2, text);
    if (elIsPrecompiledChunk(text, length)) return refusePrecompiled(state);
    return loadResult(state, luaL_loadbuffer(state, text, length, chunkName));
}

// load (reader [, chunk name]) for Lua text only: the reader's fragments are gathered first, so the
// whole chunk is checked before it is parsed.
int loadTextFragments(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 2);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;) {
        lua_pushvalue(state, 1);
        if (lua_pcall(state, 0, 1, 0) != 0) {
            lua_pushnil(state);
            lua_insert(state, -2);
            return 2;
        }
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (lua_type(state, -1) != LUA_TSTRING) {
            return luaL_error(state, "reader function must return a string");
        }
        if (lua_objlen(state, -1) == 0) {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    if (elIsPrecompiledChunk(text, length)) return refusePrecompiled(state);
    return loadResult(state, luaL_loadbuffer(state, text, length, chunkName));
}

// The table functions whose work follows a length or a position that the script gives: a sparse
// table can report a length of a billion, and an insert at position -2^31 moves two billion
// elements without running one instruction. Their wrappers charge that work to the state's budget
// before the library function (their upvalue) does it, and refuse positions the library could not
// read as an int.

int callLibrary(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

int64_t positionArgument(lua_State* state, int arg) {
    const lua_Number position = luaL_checknumber(state, arg);
    if (!(position >= INT_MIN && position <= INT_MAX)) {
        luaL_argerror(state, arg, "position out of bounds");
    }
    return static_cast<int>(position);
}

int64_t lengthArgument(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    return static_cast<int64_t>(lua_objlen(state, 1));
}

// insert (t, [pos,] value): with a position, the elements from it to the end move up one.
int chargedInsert(lua_State* state) {
    if (lua_gettop(state) == 3) {
        const int64_t end = lengthArgument(state) + 1;
        const int64_t position = positionArgument(state, 2);
        if (position < end) elScriptBudget::charge(state, end - position);
    }
    return callLibrary(state);
}

// remove (t [, pos]): the elements after the position move down one.
int chargedRemove(lua_State* state) {
    const int64_t end = lengthArgument(state);
    if (!lua_isnoneornil(state, 2)) {
        const int64_t position = positionArgument(state, 2);
        if (position >= 1 && position < end) elScriptBudget::charge(state, end - position);
    }
    return callLibrary(state);
}

// foreachi (t, f): f is called for every index up to the length, a C function too.
int chargedForEachIndex(lua_State* state) {
    elScriptBudget::charge(state, lengthArgument(state));
    return callLibrary(state);
}

// sort (t [, less]): n log n comparisons, by a C function too.
int chargedSort(lua_State* state) {
    const int64_t length = lengthArgument(state);
    int64_t depth = 1;
    while ((int64_t{1} << depth) < length) ++depth;
    elScriptBudget::charge(state, length * depth);
    return callLibrary(state);
}

void chargeTableFunction(lua_State* state, const char* name, lua_CFunction wrapper) {
    lua_getfield(state, LUA_GLOBALSINDEX, "table");
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, wrapper, 1);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

void openLibrary(lua_State* state, lua_CFunction open) {
    lua_pushcfunction(state, open);
    lua_call(state, 0, 0);
    lua_settop(state, 0);
}

int openAll(lua_State* state) {
    openLibrary(state, luaopen_base);  // also opens coroutine
    openLibrary(state, luaopen_table);
    openLibrary(state, luaopen_math);

    lua_pushvalue(state, LUA_GLOBALSINDEX);
    keepOnly(state, kBaseNames);
    lua_pop(state, 1);
    trimLibrary(state, "coroutine", kCoroutineNames);
    trimLibrary(state, "table", kTableNames);
    trimLibrary(state, "math", kMathNames);

    lua_pushcfunction(state, loadTextString);
    lua_setfield(state, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(state, loadTextFragments);
    lua_setfield(state, LUA_GLOBALSINDEX, "load");
    chargeTableFunction(state, "insert", chargedInsert);
    chargeTableFunction(state, "remove", chargedRemove);
    chargeTableFunction(state, "foreachi", chargedForEachIndex);
    chargeTableFunction(state, "sort", chargedSort);
    lua_settop(state, 0);
    return 0;
}

}  // namespace

bool elIsPrecompiledChunk(const char* bytes, size_t length) {
    // The runtime treats any chunk whose first byte is the signature's first byte as bytecode.
    return length > 0 && bytes[0] == LUA_SIGNATURE[0];
}

bool elOpenScriptLibraries(lua_State* state) {
    if (lua_cpcall(state, openAll, nullptr) == 0) return true;
    lua_pop(state, 1);
    return false;
}
