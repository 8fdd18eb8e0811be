/*
 * elScriptValue lets host code hold a Lua value. Nil, booleans and numbers are copied into type_
 * and scalar_. Any other value is held by a registry reference in luaState_, which is the owner's
 * value state when there is an owner. Registry work that can allocate or run a metamethod goes
 * through elScriptProtected::run, while raw reads and reference operations that the free-list
 * checks show cannot allocate run directly. Copies take their own reference, moves hand theirs
 * over and leave the source nil, and the destructor drops it.
 */
#include "engine/script/elScriptValue.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/script/elScriptProtected.h"

namespace {

// A value read by an operation, as a kind and a registry reference (taken inside the operation,
// since taking a reference can allocate).
struct ReadResult {
    // The defaults stand for nil, so a ReadResult that a failed or empty operation never filled
    // builds a nil handle.
    int32_t type = elScriptValue::typeNil;
    int32_t ref = LUA_REFNIL;
};

// The kind is read first because luaL_ref pops the value. A nil value gets LUA_REFNIL and takes no
// slot.
void referenceTop(lua_State* state, ReadResult& result) {
    result.type = elScriptValue::topType(state);
    result.ref = luaL_ref(state, LUA_REGISTRYINDEX);
}

// The registry's free list of references: its head is slot 0, and every freed reference's slot
// stays a key of the registry. Taking a reference while the list holds one reuses that slot, and
// dropping one rewrites two keys that exist: neither allocates, so neither can raise, and both
// may skip the protected call that a native function's every argument would otherwise pay.
constexpr int kFreeListSlot = 0;

// Slot 0 holds the number of the most recently freed reference. For example, dropping 5 and then 7
// leaves 7 there and 5 in slot 7. A positive number means luaL_ref reuses that slot instead of
// growing the registry.
bool hasFreeReference(lua_State* state) {
    lua_rawgeti(state, LUA_REGISTRYINDEX, kFreeListSlot);
    const bool free = lua_type(state, -1) == LUA_TNUMBER && lua_tointeger(state, -1) > 0;
    lua_pop(state, 1);
    return free;
}

// luaL_unref writes the dropped reference's slot and slot 0. Once slot 0 exists as a key, both
// writes overwrite existing keys.
bool hasFreeListSlot(lua_State* state) {
    lua_rawgeti(state, LUA_REGISTRYINDEX, kFreeListSlot);
    const bool exists = !lua_isnil(state, -1);
    lua_pop(state, 1);
    return exists;
}

// Takes a reference to the value on the top of the stack, which it pops.
bool referenceTopSafely(lua_State* state, ReadResult& result) {
    // The fast path pops the value itself through luaL_ref.
    if (hasFreeReference(state)) {
        referenceTop(state, result);
        return true;
    }
    // On the slow path the value is run's single argument. If run fails, run pops the value, so
    // the stack is balanced either way.
    auto take = [&result](lua_State* s) {
        referenceTop(s, result);
        return 0;
    };
    return elScriptProtected::run(state, 1, 0, take);
}

void dropReference(lua_State* state, int32_t ref) {
    if (hasFreeListSlot(state)) {
        luaL_unref(state, LUA_REGISTRYINDEX, ref);
        return;
    }
    auto unref = [ref](lua_State* s) {
        luaL_unref(s, LUA_REGISTRYINDEX, ref);
        return 0;
    };
    elScriptProtected::run(state, 0, 0, unref);
}

}  // namespace

// luaState_ may differ from state: the value is read from state but later handled in the owner's
// value state.
elScriptValue::elScriptValue(int32_t stackIndex, lua_State* state,
                             const elSSP<elScriptContext>& owner)
    : luaState_(owner ? owner->valueState() : state), owner_(owner) {
    if (state == nullptr || luaState_ == nullptr) return;
    // A non-negative stackIndex counts from zero, so 0 reads slot 1. A negative one counts from
    // the top unchanged, so -1 is the top.
    const int slot = stackIndex >= 0 ? stackIndex + 1 : stackIndex;
    // Scalars are read off the stack as they are: nothing to keep alive, nothing to raise.
    switch (lua_type(state, slot)) {
        case LUA_TNIL: return;
        case LUA_TBOOLEAN:
            type_ = typeBoolean;
            scalar_ = lua_toboolean(state, slot) != 0 ? 1.0 : 0.0;
            return;
        case LUA_TNUMBER:
            type_ = typeNumber;
            scalar_ = lua_tonumber(state, slot);
            return;
        default: break;
    }
    // The value is pushed as a copy because taking the reference pops it, and the caller's slot
    // must stay in place.
    lua_pushvalue(state, slot);
    ReadResult result;
    // The reference is taken in the calling state: the registry is shared by all its threads.
    if (referenceTopSafely(state, result)) {
        type_ = result.type;
        ref_ = result.ref;
    }
}

// copyRef gives this handle its own reference, so each handle frees only its own. If copying
// fails, ref_ is LUA_REFNIL while type_ still names the other's kind.
elScriptValue::elScriptValue(const elScriptValue& other)
    : type_(other.type_),
      luaState_(other.luaState_),
      ref_(other.copyRef()),
      scalar_(other.scalar_),
      owner_(other.owner_) {}

// The source is left nil with no state, so its destructor drops nothing.
elScriptValue::elScriptValue(elScriptValue&& other) noexcept
    : type_(other.type_),
      luaState_(other.luaState_),
      ref_(other.ref_),
      scalar_(other.scalar_),
      owner_(std::move(other.owner_)) {
    other.type_ = typeNil;
    other.luaState_ = nullptr;
    other.ref_ = LUA_REFNIL;
}

elScriptValue& elScriptValue::operator=(const elScriptValue& other) {
    if (this == &other) return *this;
    // The old reference goes back in its own state, whose owner is held until then.
    lua_State* const oldState = luaState_;
    const int32_t oldRef = ref_;
    const elSSP<elScriptContext> oldOwner = owner_;
    ref_ = other.copyRef();
    type_ = other.type_;
    scalar_ = other.scalar_;
    luaState_ = other.luaState_;
    owner_ = other.owner_;
    if (oldState != nullptr && oldRef != LUA_REFNIL) dropReference(oldState, oldRef);
    return *this;
}

// The old reference is dropped while luaState_ still names the state it belongs to.
elScriptValue& elScriptValue::operator=(elScriptValue&& other) noexcept {
    if (this == &other) return *this;
    dropRef();
    type_ = other.type_;
    scalar_ = other.scalar_;
    luaState_ = other.luaState_;
    ref_ = other.ref_;
    owner_ = std::move(other.owner_);
    other.type_ = typeNil;
    other.luaState_ = nullptr;
    other.ref_ = LUA_REFNIL;
    return *this;
}

elScriptValue::~elScriptValue() { dropRef(); }

// Userdata, threads and any other kind fall to typeOther.
int32_t elScriptValue::topType(lua_State* state) {
    switch (lua_type(state, -1)) {
        case LUA_TNIL: return typeNil;
        case LUA_TBOOLEAN: return typeBoolean;
        case LUA_TNUMBER: return typeNumber;
        case LUA_TSTRING: return typeString;
        case LUA_TTABLE: return typeTable;
        case LUA_TFUNCTION: return typeFunction;
        default: return typeOther;
    }
}

// The state given must share luaState_'s registry, because the reference is looked up in it. A
// boolean scalar pushes true when it is non-zero.
void elScriptValue::pushOn(lua_State* state) const {
    if (ref_ != LUA_REFNIL) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref_);
    } else if (type_ == typeBoolean) {
        lua_pushboolean(state, scalar_ != 0.0);
    } else if (type_ == typeNumber) {
        lua_pushnumber(state, scalar_);
    } else {
        lua_pushnil(state);
    }
}

void elScriptValue::dropRef() {
    if (luaState_ != nullptr && ref_ != LUA_REFNIL) dropReference(luaState_, ref_);
    ref_ = LUA_REFNIL;
}

// The read pushes the value and referenceTop pops it again. A copy always takes the protected path
// and returns LUA_REFNIL on failure.
int32_t elScriptValue::copyRef() const {
    if (luaState_ == nullptr || ref_ == LUA_REFNIL) return LUA_REFNIL;
    ReadResult result;
    auto copy = [this, &result](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        referenceTop(s, result);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, copy) ? result.ref : LUA_REFNIL;
}

// The raw reads below allocate nothing and cannot raise, so they run unprotected.

bool elScriptValue::toBool() const {
    if (luaState_ == nullptr) return false;
    // In Lua every number is true, 0 included, so an inline number gives true. A boolean gives its
    // scalar, and nil gives false.
    if (isInline()) return type_ == typeNumber || scalar_ != 0.0;
    push();
    const bool truth = lua_toboolean(luaState_, -1) != 0;
    lua_pop(luaState_, 1);
    return truth;
}

float elScriptValue::toNumber() const {
    if (luaState_ == nullptr) return 0.0f;
    if (isInline()) return type_ == typeNumber ? static_cast<float>(scalar_) : 0.0f;
    push();
    const float number = static_cast<float>(lua_tonumber(luaState_, -1));
    lua_pop(luaState_, 1);
    return number;
}

// A string that converts, such as "12", counts as a number; "abc" does not.
bool elScriptValue::isNumber() const {
    if (type_ == typeNumber) return true;
    if (type_ != typeString || luaState_ == nullptr) return false;
    // Reading a string as a number makes nothing: it cannot raise.
    push();
    const bool number = lua_isnumber(luaState_, -1) != 0;
    lua_pop(luaState_, 1);
    return number;
}

const char* elScriptValue::toString() const {
    if (luaState_ == nullptr) return nullptr;
    if (type_ == typeString) {
        // The handle's reference keeps the string alive.
        push();
        const char* text = lua_tostring(luaState_, -1);
        lua_pop(luaState_, 1);
        return text;
    }
    // Turning a number into text allocates a new string, so it runs protected. The anchor keeps
    // that string alive only until the next anchored read in this state.
    if (type_ != typeNumber) return nullptr;
    const char* text = nullptr;
    auto convert = [this, &text](lua_State* s) {
        pushOn(s);
        text = elScriptProtected::anchoredTextOfTop(s);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, convert) ? text : nullptr;
}

int32_t elScriptValue::length() const {
    if (!isTable()) return 0;
    push();
    const int32_t count = lengthOf(luaState_, lua_gettop(luaState_));
    lua_pop(luaState_, 1);
    return count;
}

// A reported length from 1 to kTrustedLength is believed as it stands. Any other length is checked
// against the table's pairs instead.
int32_t elScriptValue::lengthOf(lua_State* state, int index) {
    const size_t reported = lua_objlen(state, index);
    if (reported != 0 && reported <= static_cast<size_t>(kTrustedLength)) {
        return static_cast<int32_t>(reported);
    }
    // Walking the pairs takes time in proportion to the memory the table holds.
    size_t pairs = 0;
    lua_pushnil(state);
    while (lua_next(state, index) != 0) {
        lua_pop(state, 1);
        // The walk stops once it has counted as many pairs as the reported length. A stop here
        // leaves lua_next's key on the stack, so it is popped. When lua_next runs out it leaves
        // nothing.
        if (++pairs == reported) {
            lua_pop(state, 1);
            break;
        }
    }
    // A sparse table reporting a billion with 3 pairs gives 3. A reported 0 with 5 hash entries
    // gives 5, since every pair counts.
    const size_t count = reported == 0 ? pairs : std::min(reported, pairs);
    return static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
}

// The first three elements are read raw. A missing or non-numeric one reads as 0.
elVec3 elScriptValue::toVec3() const { return {getNumberAt(0), getNumberAt(1), getNumberAt(2)}; }

// lua_getfield may run an __index metamethod, so the read is protected. The result handle is built
// from the kind and reference read inside it.
elScriptValue elScriptValue::getField(const char* name) const {
    if (!isTable() || name == nullptr) return {};
    ReadResult result;
    auto read = [this, name, &result](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_getfield(s, -1, name);
        referenceTop(s, result);
        return 0;
    };
    if (!elScriptProtected::run(luaState_, 0, 0, read)) return {};
    return elScriptValue(result.type, result.ref, luaState_, owner_);
}

// The index counts from zero, so 0 reads t[1]. The table is removed so that only the element is
// left for referenceTopSafely to pop.
elScriptValue elScriptValue::getFieldAt(int32_t index) const {
    if (!isTable()) return {};
    // A raw read of an element raises nothing; only the reference to it may need protection.
    push();
    lua_rawgeti(luaState_, -1, index + 1);
    lua_remove(luaState_, -2);
    ReadResult result;
    if (!referenceTopSafely(luaState_, result)) return {};
    return elScriptValue(result.type, result.ref, luaState_, owner_);
}

// The key must live in the same state, since it is pushed there. lua_gettable honours metamethods.
elScriptValue elScriptValue::getFieldByKey(const elScriptValue& key) const {
    if (!isTable() || key.luaState_ != luaState_) return {};
    ReadResult result;
    auto read = [this, &key, &result](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        key.pushOn(s);
        lua_gettable(s, -2);
        referenceTop(s, result);
        return 0;
    };
    if (!elScriptProtected::run(luaState_, 0, 0, read)) return {};
    return elScriptValue(result.type, result.ref, luaState_, owner_);
}

// A field counts as present when it is non-nil, including one supplied through __index.
bool elScriptValue::hasField(const char* name) const {
    if (!isTable() || name == nullptr) return false;
    bool present = false;
    auto read = [this, name, &present](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_getfield(s, -1, name);
        present = !lua_isnil(s, -1);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, read) && present;
}

// A value that does not convert to a number reads as 0. A numeric string such as "3" reads as 3.
float elScriptValue::getNumber(const char* name) const {
    if (!isTable() || name == nullptr) return 0.0f;
    lua_Number number = 0;
    auto read = [this, name, &number](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_getfield(s, -1, name);
        number = lua_tonumber(s, -1);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, read) ? static_cast<float>(number) : 0.0f;
}

float elScriptValue::getNumberAt(int32_t index) const {
    if (!isTable()) return 0.0f;
    push();
    lua_rawgeti(luaState_, -1, index + 1);
    const float number = static_cast<float>(lua_tonumber(luaState_, -1));
    // The element and the table are both popped.
    lua_pop(luaState_, 2);
    return number;
}

// The pointer stays valid only until the next anchored read in this state.
const char* elScriptValue::getString(const char* name) const {
    if (!isTable() || name == nullptr) return nullptr;
    const char* text = nullptr;
    auto read = [this, name, &text](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_getfield(s, -1, name);
        text = elScriptProtected::anchoredTextOfTop(s);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, read) ? text : nullptr;
}

const char* elScriptValue::getStringAt(int32_t index) const {
    if (!isTable()) return nullptr;
    const char* text = nullptr;
    auto read = [this, index, &text](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_rawgeti(s, -1, index + 1);
        text = elScriptProtected::anchoredTextOfTop(s);
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, read) ? text : nullptr;
}

// Only nil and false give false; a field holding 0 gives true.
bool elScriptValue::getBool(const char* name) const {
    if (!isTable() || name == nullptr) return false;
    bool truth = false;
    auto read = [this, name, &truth](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_getfield(s, -1, name);
        truth = lua_toboolean(s, -1) != 0;
        return 0;
    };
    return elScriptProtected::run(luaState_, 0, 0, read) && truth;
}

// lua_next pushes a key and a value; the value is dropped and the key kept. For an empty table the
// result stays nil, which marks the end of iteration.
elScriptValue elScriptValue::firstKey() const {
    if (!isTable()) return {};
    ReadResult result;
    auto read = [this, &result](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        lua_pushnil(s);
        if (lua_next(s, -2) != 0) {
            lua_pop(s, 1);
            referenceTop(s, result);
        }
        return 0;
    };
    if (!elScriptProtected::run(luaState_, 0, 0, read)) return {};
    return elScriptValue(result.type, result.ref, luaState_, owner_);
}

// Iteration starts with firstKey and repeats nextKey until it returns a nil handle. Keys must not
// be added to the table meanwhile.
elScriptValue elScriptValue::nextKey(const elScriptValue& key) const {
    if (!isTable() || key.luaState_ != luaState_) return {};
    ReadResult result;
    // A key the table no longer holds makes the runtime raise; the iteration then ends.
    auto read = [this, &key, &result](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, ref_);
        key.pushOn(s);
        if (lua_next(s, -2) != 0) {
            lua_pop(s, 1);
            referenceTop(s, result);
        }
        return 0;
    };
    if (!elScriptProtected::run(luaState_, 0, 0, read)) return {};
    return elScriptValue(result.type, result.ref, luaState_, owner_);
}
