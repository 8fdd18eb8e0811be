#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/elPooled.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/script/elScriptBudget.h"

struct lua_State;
class elScriptContext;
class elScriptValue;

// A native function that scripts can call: it reads its arguments through the context, pushes
// its results and returns their number. The context is the call's own and ends with it: keep
// the values read through it, never the context itself.
using elScriptFunction = int (*)(elSSP<elScriptContext> context);

// One Lua state as the engine sees it. An owning context creates the state (with the engine's
// allocator and the reduced library set) and closes it when it goes; a wrapping context is made
// around the state of a running native call and keeps that state's owning context alive, so that
// values read from the call's arguments stay valid as long as they are held.
//
// Script errors never reach the player: a failed load or call gives false and the message is
// dropped. Every host-side access that could raise a Lua error runs protected. Contexts are made
// with new and held by elSSP holders: values and wrapping contexts take references of their own.
// Game thread only.
class elScriptContext : public elSSPBase, public elPooled<elScriptContext, 8> {
public:
    // An owning context with a new state; the state is null when it could not be created, and
    // every operation then fails.
    elScriptContext();
    // A wrapping context around a state made by an owning context.
    explicit elScriptContext(lua_State* state);
    ~elScriptContext() override;
    elScriptContext(const elScriptContext&) = delete;
    elScriptContext& operator=(const elScriptContext&) = delete;

    lua_State* luaState() const { return luaState_; }
    bool ownsState() const { return ownsState_ != 0; }

    // Makes the global `name` call `function` through the trampoline. False on failure.
    bool registerFunction(const char* name, elScriptFunction function);

    // Puts the state of an owning context under a budget (elScriptBudget) for the rest of its
    // life. False for a wrapping context, a second budget, or a state that could not take it.
    bool setBudget(const elScriptBudget::Limits& limits);
    // The budget of this context's state; null when it has none.
    elScriptBudget* budget() { return stateOwner()->budget_.get(); }

    // For a native function: the call fails with this message once the native has returned (a
    // native must not raise itself, the error would unwind through its C++ frames). The first
    // message of a call is kept, cut at 255 characters.
    void raiseError(const char* message);
    // For a native function: counts work done for the script against the state's budget; false,
    // with the budget's error raised as above, once the budget is spent.
    bool charge(int64_t cost);

    // The argument at 0-based index as a value; nil past the last argument.
    elScriptValue getArg(int32_t index);
    // The argument as text when it is a string or a number (a number is converted in place);
    // null otherwise. Valid while the argument is on the stack.
    const char* getArgString(int32_t index);
    int32_t getArgCount() const;
    // The argument read straight from the stack, which raises nothing: a number (or a string Lua
    // reads as one) else 0, and Lua's truth (false past the last argument).
    float getArgNumber(int32_t index) const;
    bool getArgBool(int32_t index) const;
    // Runs read in protected mode with the argument at stack index 1 of the state it is given,
    // for a native that reads several fields of a table argument at the price of one protected
    // call and no references. The read keeps plain values only: texts it takes stay valid while
    // the argument does (until the native returns). False, without running it, when the argument
    // is not a table; false too when the read raised.
    template <class Read>
    bool readArgTable(int32_t index, Read& read);
    // A global's value; nil when it is missing.
    elScriptValue getGlobal(const char* name);
    // A global read as text (a number is converted), null when it is neither. A converted number
    // stays valid until the next conversion in this state; copy the text at once.
    const char* getGlobalString(const char* name);

    // Loads the buffer as Lua text under the chunk name and runs it. Precompiled chunks are
    // refused. True on success.
    bool runBuffer(const char* buffer, size_t length, const char* chunkName);

    // Calling a global function: prepareCall pushes the function (false when the global is not a
    // function, or a call is already being prepared), the push operations add its arguments, and
    // callForBool or call performs it, or cancelCall drops it. Inside a native function the push
    // operations push results. A look-up, or an argument's push, that raised (a metamethod's
    // error, a spent budget, no memory) gives false with its message as the last error.
    bool prepareCall(const char* functionName);
    bool pushNumber(double value);
    bool pushString(const char* text);
    bool pushBool(bool value);
    bool pushNil();
    // Performs the prepared call with one result: true when it ran and returned neither nil nor
    // false. Without a prepared call: false, and the stack is left alone.
    bool callForBool();
    // Performs the prepared call with no results; true when it ran without error.
    bool call();
    // Drops the prepared call, its function and the arguments pushed for it.
    void cancelCall();
    // After a protected call: true for status 0, else pops the error message, which the owning
    // context keeps as its last error when it is a text.
    bool finishCall(int status);
    // The message of the last failed load or call in this context's state (a placeholder when
    // the error was not a text); empty after clearLastError.
    const char* lastError() { return stateOwner()->lastError_.c_str(); }
    void clearLastError() { stateOwner()->lastError_.clear(); }

    bool isCallPending() const { return callPending_ != 0; }
    uint32_t pendingArgCount() const { return argCount_; }

    // The budgets of a configuration script read from the data packs at start-up: many times
    // what a real one needs, and a bound on the start-up's wait for one that loops or allocates
    // for ever.
    static constexpr elScriptBudget::Limits kResourceBudget{2000000, 16 << 20,
                                                            std::chrono::milliseconds(500)};

    // Runs the script resource of that name in a new owning context under kResourceBudget, held
    // by `context`; the resource is unloaded and garbage collected afterwards. True when the
    // script was read and ran to its end (a missing script runs as an empty chunk, and gives
    // false). The budget stays on the state: reading its globals, which can run the script's
    // metamethods, is bounded too (a caller starts a fresh call budget for that).
    static bool runResource(elSSP<elScriptContext>& context, const elResource& name);
    // Runs the script resource in the given context and releases the holder; true on success.
    static bool executeResource(const elResource& name, elSSP<elScriptContext> context);

    // Makes sure the context pool's chunk exists before scripts run.
    static void primePool();
    static void primePoolOnce();

    // The number of existing contexts, owning and wrapping.
    static int32_t liveCount() { return s_liveCount; }

    // The native closure every registered function goes through.
    static int callTrampoline(lua_State* state);

private:
    friend class elScriptValue;

    // The owning context of this context's state (itself when it owns the state).
    elScriptContext* stateOwner() { return owner_ ? owner_.get() : this; }
    // The state values of this context live in: the owner's state, so that a value read during
    // a native call inside a coroutine does not depend on the coroutine.
    lua_State* valueState() { return stateOwner()->luaState_; }
    // Values can hold the state's owner: this context owns the state, or it is a call's context
    // that found the owner (not one made while the state closes, which values must not outlive).
    bool holdsOwner() const { return ownsState_ != 0 || static_cast<bool>(owner_); }
    // A native call's context around its state, with the owner its function was registered by
    // (null while that owner closes the state).
    elScriptContext(lua_State* state, elScriptContext* owner);
    bool hasRoomToPush() const;
    // For readArgTable: pushes the argument when it is a table, then runs the read on it.
    bool pushArgTable(int32_t index);
    bool runOnTop(int (*read)(lua_State*, void*), void* data);
    void collectGarbage();

    static void countUp();
    static void countDown();

    lua_State* luaState_ = nullptr;
    uint8_t ownsState_ = 0;
    uint32_t argCount_ = 0;
    uint8_t callPending_ = 0;
    // An owning context's state is being closed.
    uint8_t closing_ = 0;
    // A wrapping context's hold on the owning context; empty for an owning context.
    elSSP<elScriptContext> owner_;
    std::string lastError_;
    // A native's error, raised by the trampoline when the native returns.
    std::string raisedError_;
    // Closed after the state, whose allocator it may wrap.
    std::unique_ptr<elScriptBudget> budget_;
    // The stack height when a wrapping context was made: pushes stay within the room the
    // runtime guarantees to a native call.
    int32_t baseTop_ = 0;

    static inline int32_t s_liveCount = 0;
};

template <class Read>
bool elScriptContext::readArgTable(int32_t index, Read& read) {
    if (!pushArgTable(index)) return false;
    return runOnTop([](lua_State* s, void* data) { return (*static_cast<Read*>(data))(s); }, &read);
}
