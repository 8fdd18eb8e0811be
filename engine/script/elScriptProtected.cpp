#include "engine/script/elScriptProtected.h"

#include <lua.hpp>

namespace {

// Their addresses key the helper and the last text handed out in the registry.
char g_helperKey;
char g_textAnchorKey;

struct HostCall {
    elHostOperation op;
    void* data;
};

// The helper closure: its last argument is the HostCall.
int callHostOperation(lua_State* state) {
    const HostCall* call = static_cast<const HostCall*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return call->op(state, call->data);
}

int storeHelper(lua_State* state) {
    lua_pushlightuserdata(state, &g_helperKey);
    lua_pushcfunction(state, callHostOperation);
    lua_rawset(state, LUA_REGISTRYINDEX);
    return 0;
}

}  // namespace

namespace elScriptProtected {

bool install(lua_State* state) {
    if (lua_cpcall(state, storeHelper, nullptr) == 0) return true;
    lua_pop(state, 1);
    return false;
}

const char* anchoredTextOfTop(lua_State* state) {
    const int type = lua_type(state, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return nullptr;
    lua_pushlightuserdata(state, &g_textAnchorKey);
    lua_pushvalue(state, -2);
    lua_tostring(state, -1);
    lua_rawset(state, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(state, &g_textAnchorKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const char* text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
}

bool runKeepingError(lua_State* state, int arguments, int results, elHostOperation op, void* data) {
    // A raw read of the registry with a light key allocates nothing and cannot raise.
    lua_pushlightuserdata(state, &g_helperKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_type(state, -1) != LUA_TFUNCTION) {
        // The nil read stands for the error.
        lua_insert(state, -(arguments + 1));
        lua_pop(state, arguments);
        return false;
    }
    lua_insert(state, -(arguments + 1));
    HostCall call{op, data};
    lua_pushlightuserdata(state, &call);
    return lua_pcall(state, arguments + 1, results, 0) == 0;
}

bool run(lua_State* state, int arguments, int results, elHostOperation op, void* data) {
    if (runKeepingError(state, arguments, results, op, data)) return true;
    lua_pop(state, 1);
    return false;
}

}  // namespace elScriptProtected
