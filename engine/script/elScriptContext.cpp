#include "engine/script/elScriptContext.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/script/elLuaAllocator.h"
#include "engine/script/elScript.h"
#include "engine/script/elScriptLibraries.h"
#include "engine/script/elScriptProtected.h"
#include "engine/script/elScriptValue.h"

namespace {

// Its address keys the owning context of a state in the state's registry.
char g_ownerKey;

// Pushes by the host stay within the slots the runtime guarantees to a native call, less the
// few that a protected operation needs itself.
constexpr int kHostPushRoom = LUA_MINSTACK - 4;

// A script's error message is kept up to this length.
constexpr size_t kMaxErrorLength = 255;

int ignorePanic(lua_State*) { return 0; }

int storeOwner(lua_State* state) {
    void* owner = lua_touserdata(state, 1);
    lua_pushlightuserdata(state, &g_ownerKey);
    lua_pushlightuserdata(state, owner);
    lua_rawset(state, LUA_REGISTRYINDEX);
    return 0;
}

bool primedOnce = false;

}  // namespace

void elScriptContext::countUp() {
    if (s_liveCount++ == 0) elLuaPools::resetAll();
}

void elScriptContext::countDown() {
    if (--s_liveCount == 0) elLuaPools::releaseAll();
}

elScriptContext::elScriptContext() : ownsState_(1) {
    countUp();
    lua_State* state = lua_newstate(elLuaAllocator, nullptr);
    if (state == nullptr) return;
    lua_atpanic(state, ignorePanic);
    const bool ready = elOpenScriptLibraries(state) && elScriptProtected::install(state) &&
                       lua_cpcall(state, storeOwner, this) == 0;
    if (!ready) {
        lua_close(state);
        return;
    }
    luaState_ = state;
}

elScriptContext::elScriptContext(lua_State* state, elScriptContext* owner) : luaState_(state) {
    countUp();
    if (state == nullptr) return;
    baseTop_ = lua_gettop(state);
    owner_ = owner;
}

elScriptContext::elScriptContext(lua_State* state) : luaState_(state) {
    countUp();
    if (state == nullptr) return;
    baseTop_ = lua_gettop(state);
    lua_pushlightuserdata(state, &g_ownerKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    auto* owner = static_cast<elScriptContext*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    owner_ = owner;
}

elScriptContext::~elScriptContext() {
    if (ownsState_ != 0 && luaState_ != nullptr) {
        // Natives that run while the state closes (finalisers) must not reach this context.
        closing_ = 1;
        lua_pushlightuserdata(luaState_, &g_ownerKey);
        lua_pushnil(luaState_);
        lua_rawset(luaState_, LUA_REGISTRYINDEX);
        lua_close(luaState_);
    }
    luaState_ = nullptr;
    owner_.release();
    countDown();
}

bool elScriptContext::hasRoomToPush() const {
    return luaState_ != nullptr && lua_gettop(luaState_) - baseTop_ < kHostPushRoom;
}

bool elScriptContext::registerFunction(const char* name, elScriptFunction function) {
    // The closure names the state's owner, which must outlive it: not a closing state's call.
    if (!hasRoomToPush() || name == nullptr || function == nullptr || !holdsOwner()) return false;
    elScriptContext* owner = stateOwner();
    auto define = [name, function, owner](lua_State* s) {
        lua_pushlightuserdata(s, reinterpret_cast<void*>(function));
        lua_pushlightuserdata(s, owner);
        lua_pushcclosure(s, callTrampoline, 2);
        lua_setfield(s, LUA_GLOBALSINDEX, name);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, define);
}

bool elScriptContext::setBudget(const elScriptBudget::Limits& limits) {
    if (ownsState_ == 0 || luaState_ == nullptr || budget_) return false;
    auto budget = std::make_unique<elScriptBudget>(limits);
    if (!budget->install(luaState_)) return false;
    budget_ = std::move(budget);
    return true;
}

void elScriptContext::raiseError(const char* message) {
    if (!raisedError_.empty()) return;
    const char* text = message != nullptr && message[0] != '\0' ? message : "error";
    raisedError_.assign(text, std::min(std::strlen(text), kMaxErrorLength));
}

bool elScriptContext::charge(int64_t cost) {
    if (elScriptBudget::spend(luaState_, cost)) return true;
    // The state's own budget: a call made while its owner closes the state does not reach it.
    const elScriptBudget* spent = elScriptBudget::of(luaState_);
    raiseError(spent != nullptr ? spent->spentReason() : nullptr);
    return false;
}

int elScriptContext::callTrampoline(lua_State* state) {
    auto function = reinterpret_cast<elScriptFunction>(lua_touserdata(state, lua_upvalueindex(1)));
    if (function == nullptr) return 0;
    // The owning context that registered the function rides on the closure: no look-up. While
    // the state closes it is no longer handed out.
    auto* owner = static_cast<elScriptContext*>(lua_touserdata(state, lua_upvalueindex(2)));
    if (owner != nullptr && owner->closing_ != 0) owner = nullptr;
    int results = 0;
    // Only plain values live in this frame when the error unwinds it: the call's context ends
    // first.
    char error[kMaxErrorLength + 1] = {};
    {
        // The call's context lives on this frame, not in a pool or on the heap: the values a
        // native reads hold the owning context, never this one, and the native's own holder ends
        // with the call. The frame's reference keeps the holders from ever deleting it.
        elScriptContext wrapper(state, owner);
        wrapper.refCount = 1;
        elSSP<elScriptContext> holder(&wrapper);
        results = function(holder);
        wrapper.raisedError_.copy(error, kMaxErrorLength);
    }
    if (error[0] != '\0') return luaL_error(state, "%s", error);
    // A native cannot hand back more values than the stack holds.
    const int top = lua_gettop(state);
    if (results < 0) return 0;
    return results > top ? top : results;
}

elScriptValue elScriptContext::getArg(int32_t index) {
    if (luaState_ == nullptr || index < 0 || index >= lua_gettop(luaState_) || !holdsOwner())
        return {};
    // Only a value that needs a reference pushes anything.
    const int type = lua_type(luaState_, index + 1);
    const bool scalar = type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER;
    if (!scalar && !hasRoomToPush()) return {};
    // The value holds the state's owner rather than this context, which may be a call's.
    return elScriptValue(index, luaState_, elSSP<elScriptContext>(stateOwner()));
}

float elScriptContext::getArgNumber(int32_t index) const {
    if (luaState_ == nullptr || index < 0 || index >= lua_gettop(luaState_)) return 0.0f;
    return static_cast<float>(lua_tonumber(luaState_, index + 1));
}

bool elScriptContext::getArgBool(int32_t index) const {
    if (luaState_ == nullptr || index < 0 || index >= lua_gettop(luaState_)) return false;
    return lua_toboolean(luaState_, index + 1) != 0;
}

bool elScriptContext::pushArgTable(int32_t index) {
    if (luaState_ == nullptr || index < 0 || index >= lua_gettop(luaState_) || !hasRoomToPush()) {
        return false;
    }
    if (lua_type(luaState_, index + 1) != LUA_TTABLE) return false;
    lua_pushvalue(luaState_, index + 1);
    return true;
}

bool elScriptContext::runOnTop(int (*read)(lua_State*, void*), void* data) {
    return elScriptProtected::run(luaState_, 1, 0, read, data);
}

const char* elScriptContext::getArgString(int32_t index) {
    if (luaState_ == nullptr || index < 0 || index >= lua_gettop(luaState_)) return nullptr;
    const int slot = index + 1;
    const int type = lua_type(luaState_, slot);
    if (type == LUA_TSTRING) return lua_tostring(luaState_, slot);
    if (type != LUA_TNUMBER || !hasRoomToPush()) return nullptr;
    lua_pushvalue(luaState_, slot);
    auto convert = [](lua_State* s) {
        lua_tostring(s, 1);
        return 1;
    };
    if (!elScriptProtected::run(luaState_, 1, 1, convert)) return nullptr;
    lua_replace(luaState_, slot);
    return lua_tostring(luaState_, slot);
}

elScriptValue elScriptContext::getGlobal(const char* name) {
    if (luaState_ == nullptr || name == nullptr || !hasRoomToPush() || !holdsOwner()) return {};
    int32_t type = elScriptValue::typeNil;
    int32_t ref = LUA_REFNIL;
    auto read = [name, &type, &ref](lua_State* s) {
        lua_getfield(s, LUA_GLOBALSINDEX, name);
        type = elScriptValue::topType(s);
        ref = luaL_ref(s, LUA_REGISTRYINDEX);
        return 0;
    };
    if (!elScriptProtected::run(luaState_, 0, 0, read)) return {};
    return elScriptValue(type, ref, valueState(), elSSP<elScriptContext>(stateOwner()));
}

const char* elScriptContext::getGlobalString(const char* name) {
    if (luaState_ == nullptr || name == nullptr || !hasRoomToPush()) return nullptr;
    const char* text = nullptr;
    auto read = [name, &text](lua_State* s) {
        lua_getfield(s, LUA_GLOBALSINDEX, name);
        text = elScriptProtected::anchoredTextOfTop(s);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, read) ? text : nullptr;
}

bool elScriptContext::runBuffer(const char* buffer, size_t length, const char* chunkName) {
    if (!hasRoomToPush()) return false;
    if (buffer == nullptr) length = 0;
    if (elIsPrecompiledChunk(buffer, length)) return false;
    int status = luaL_loadbuffer(luaState_, buffer != nullptr ? buffer : "", length,
                                 chunkName != nullptr ? chunkName : "");
    if (status == 0) status = lua_pcall(luaState_, 0, 0, 0);
    return finishCall(status);
}

bool elScriptContext::finishCall(int status) {
    if (status == 0) return true;
    // Only a text is kept: converting anything else could itself raise.
    std::string& error = stateOwner()->lastError_;
    error.clear();
    if (lua_type(luaState_, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(luaState_, -1, &length);
        error.assign(text, std::min<size_t>(length, kMaxErrorLength));
    } else {
        error = "(an error that is not a text)";
    }
    lua_pop(luaState_, 1);
    return false;
}

bool elScriptContext::prepareCall(const char* functionName) {
    if (callPending_ != 0 || functionName == nullptr || !hasRoomToPush()) return false;
    auto read = [functionName](lua_State* s) {
        lua_getfield(s, LUA_GLOBALSINDEX, functionName);
        return 1;
    };
    // A look-up that raised (a metamethod's error, a spent budget) is the call's failure, kept
    // for the caller to report: it is not a missing function.
    if (!elScriptProtected::runKeepingError(luaState_, 0, 1, read)) return finishCall(LUA_ERRRUN);
    if (lua_type(luaState_, -1) != LUA_TFUNCTION) {
        lua_pop(luaState_, 1);
        return false;
    }
    callPending_ = 1;
    argCount_ = 0;
    return true;
}

bool elScriptContext::pushNumber(double value) {
    if (!hasRoomToPush()) return false;
    lua_pushnumber(luaState_, value);
    if (callPending_ != 0) ++argCount_;
    return true;
}

bool elScriptContext::pushBool(bool value) {
    if (!hasRoomToPush()) return false;
    lua_pushboolean(luaState_, value ? 1 : 0);
    if (callPending_ != 0) ++argCount_;
    return true;
}

bool elScriptContext::pushNil() {
    if (!hasRoomToPush()) return false;
    lua_pushnil(luaState_);
    if (callPending_ != 0) ++argCount_;
    return true;
}

bool elScriptContext::pushString(const char* text) {
    if (text == nullptr) return pushNil();
    if (!hasRoomToPush()) return false;
    auto push = [text](lua_State* s) {
        lua_pushstring(s, text);
        return 1;
    };
    if (!elScriptProtected::runKeepingError(luaState_, 0, 1, push)) {
        // A call's argument that could not be made fails the call, which its caller reports.
        if (callPending_ != 0) return finishCall(LUA_ERRMEM);
        lua_pop(luaState_, 1);
        return false;
    }
    if (callPending_ != 0) ++argCount_;
    return true;
}

void elScriptContext::cancelCall() {
    if (callPending_ == 0) return;
    lua_pop(luaState_, static_cast<int>(argCount_) + 1);
    callPending_ = 0;
    argCount_ = 0;
}

bool elScriptContext::callForBool() {
    if (callPending_ == 0) return false;
    bool truth = false;
    if (finishCall(lua_pcall(luaState_, static_cast<int>(argCount_), 1, 0))) {
        truth = lua_toboolean(luaState_, -1) != 0;
        lua_pop(luaState_, 1);
    }
    callPending_ = 0;
    argCount_ = 0;
    return truth;
}

bool elScriptContext::call() {
    if (callPending_ == 0) return false;
    const bool ran = finishCall(lua_pcall(luaState_, static_cast<int>(argCount_), 0, 0));
    callPending_ = 0;
    argCount_ = 0;
    return ran;
}

void elScriptContext::collectGarbage() {
    if (luaState_ == nullptr) return;
    // Finalisers run during a collection and may raise.
    auto collect = [](lua_State* s) {
        lua_gc(s, LUA_GCCOLLECT, 0);
        return 0;
    };
    elScriptProtected::run(luaState_, 0, 0, collect);
}

void elScriptContext::primePool() {
    elBlockPool& blocks = pool();
    void* block = blocks.allocate(sizeof(elScriptContext), sizeof(elScriptContext));
    blocks.free(block, sizeof(elScriptContext), sizeof(elScriptContext));
}

void elScriptContext::primePoolOnce() {
    if (primedOnce) return;
    primedOnce = true;
    primePool();
}

bool elScriptContext::runResource(elSSP<elScriptContext>& context, const elResource& name) {
    elScriptManager& scripts = elScriptManager::instance();
    elSSP<elScript> script = scripts.acquire(name);
    context = new (std::nothrow) elScriptContext();
    // A state that cannot take its budget runs nothing.
    if (context && !context->setBudget(kResourceBudget)) context.release();
    const bool ran = context && script && script->loaded && script->run(*context);
    scripts.release(name);
    script.release();
    if (name.isValid()) scripts.purgeEntry(name.getId() + 1);
    if (context) context->collectGarbage();
    return ran;
}

bool elScriptContext::executeResource(const elResource& name, elSSP<elScriptContext> context) {
    if (!context) return false;
    elScriptManager& scripts = elScriptManager::instance();
    elSSP<elScript> script = scripts.acquire(name);
    const bool ran = script && script->run(*context);
    scripts.release(name);
    script.release();
    if (ran && name.isValid()) scripts.purgeEntry(name.getId() + 1);
    // A script stopped part way (by an error or by its memory budget) leaves garbage too, and
    // the context's next script or reader needs the room.
    context->collectGarbage();
    context.release();
    return ran;
}
