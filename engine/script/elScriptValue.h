#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elVec3.h"
#include "engine/script/elScriptContext.h"

struct lua_State;

// A handle to one Lua value: a registry reference that keeps the value alive, and a hold on the
// context that owns its state, which keeps the state open. A nil, boolean or number read from
// the stack is kept in the handle itself, without a reference: reading a native's scalar
// arguments then costs no registry traffic. The Lua stack never shows through:
// every accessor pushes what it needs and restores the stack. Numbers read as 32-bit floats;
// tables are read by field name or by 0-based element index; absent or mistyped data reads as
// nil, 0, null or false. Accessors that look into a table give those defaults for a value that is
// not a table. Texts point into Lua strings: copy them at once. Game thread only.
class elScriptValue {
public:
    // Kinds, fixed when the handle is made.
    enum Type : int32_t {
        typeNil = 0,
        typeBoolean = 1,
        typeNumber = 2,
        typeString = 3,
        typeTable = 4,
        typeFunction = 5,
        typeOther = 6,  // userdata, thread, or no value
    };

    // A nil handle that belongs to no state.
    elScriptValue() = default;
    // The value at a stack index of `state`: i >= 0 is the Lua index i + 1, a negative index
    // counts from the top. `owner` is the context whose state the value lives in.
    elScriptValue(int32_t stackIndex, lua_State* state, const elSSP<elScriptContext>& owner);
    elScriptValue(const elScriptValue& other);
    elScriptValue(elScriptValue&& other) noexcept;
    elScriptValue& operator=(const elScriptValue& other);
    elScriptValue& operator=(elScriptValue&& other) noexcept;
    ~elScriptValue();

    int32_t getType() const { return type_; }
    bool isNil() const { return type_ == typeNil; }
    int32_t getRef() const { return ref_; }
    lua_State* getState() const { return luaState_; }
    const elSSP<elScriptContext>& getOwner() const { return owner_; }

    // The kind of the value on the stack top.
    static int32_t topType(lua_State* state);

    // False for nil and false, true for everything else (0 and "" included).
    bool toBool() const;
    // A number, or a string Lua reads as a number ("12", " 0x10 ", "1e3"); else 0.
    float toNumber() const;
    // Whether toNumber reads a number: a number, or a string Lua converts to one.
    bool isNumber() const;
    // A string's text, or a number converted to text; else null.
    const char* toString() const;
    // A table's length; when that is 0, its number of key/value pairs. 0 for other kinds. A
    // length above kTrustedLength is bounded by the pairs the table holds: a sparse table can
    // report a length of a billion with a few dozen entries, and loops over the length must not
    // run for minutes.
    int32_t length() const;
    static constexpr int32_t kTrustedLength = 4096;
    // The same for the table at an absolute index of a state's stack (in a native function).
    static int32_t lengthOf(lua_State* state, int index);
    // Elements 0, 1 and 2 of a table.
    elVec3 toVec3() const;

    // Fields by name are read with metamethods, elements by 0-based index raw.
    elScriptValue getField(const char* name) const;
    elScriptValue getFieldAt(int32_t index) const;
    elScriptValue getFieldByKey(const elScriptValue& key) const;
    bool hasField(const char* name) const;
    float getNumber(const char* name) const;
    float getNumberAt(int32_t index) const;
    const char* getString(const char* name) const;
    const char* getStringAt(int32_t index) const;
    bool getBool(const char* name) const;

    // Iteration in Lua's order: firstKey, then nextKey until the key is nil.
    elScriptValue firstKey() const;
    elScriptValue nextKey(const elScriptValue& key) const;

private:
    friend class elScriptContext;

    elScriptValue(int32_t type, int32_t ref, lua_State* state, const elSSP<elScriptContext>& owner)
        : type_(type), luaState_(state), ref_(ref), owner_(owner) {}

    bool isTable() const { return type_ == typeTable && luaState_ != nullptr; }
    // Pushes the value (referenced or kept in the handle); the caller pops it.
    void push() const { pushOn(luaState_); }
    void pushOn(lua_State* state) const;
    // A scalar kept in the handle rather than referenced.
    bool isInline() const { return ref_ == -1 && (type_ == typeBoolean || type_ == typeNumber); }
    void dropRef();
    int32_t copyRef() const;

    int32_t type_ = typeNil;
    lua_State* luaState_ = nullptr;
    int32_t ref_ = -1;
    // A boolean (0 or 1) or a number kept in the handle.
    double scalar_ = 0.0;
    elSSP<elScriptContext> owner_;
};
