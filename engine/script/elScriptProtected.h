#pragma once

struct lua_State;

// Host-side work on a Lua state that may raise a Lua error (a metamethod, an allocation that
// fails) runs here, in protected mode: the runtime ends the process when an error escapes, and an
// error must never unwind through C++ frames either. An operation is a plain function run as a
// Lua C function: it sees the values handed to it as stack 1..n, pushes its results and returns
// their count. It must keep no object with a destructor alive across a Lua call that can raise.
using elHostOperation = int (*)(lua_State* state, void* data);

namespace elScriptProtected {

// Stores the helper closure in a new state's registry; run() needs it. Runs protected.
bool install(lua_State* state);

// Runs op with the top `arguments` stack values as its arguments. On success they are replaced by
// `results` values (missing ones are nil); on an error they are popped, the message is dropped,
// nothing is pushed and the result is false.
bool run(lua_State* state, int arguments, int results, elHostOperation op, void* data);
// The same, but an error leaves its value on the stack top in place of the results, for a caller
// that reports it (an error of the runtime's own, such as a missing helper, pushes nil).
bool runKeepingError(lua_State* state, int arguments, int results, elHostOperation op, void* data);

// For use inside an operation: the value on the stack top as text when it is a string or a
// number (converted), else null. The text is kept alive by the state until the next call of this
// function in the same state, so a converted number outlives the operation.
const char* anchoredTextOfTop(lua_State* state);

template <class Op>
bool run(lua_State* state, int arguments, int results, Op& op) {
    return run(
        state, arguments, results,
        [](lua_State* s, void* data) { return (*static_cast<Op*>(data))(s); }, &op);
}

template <class Op>
bool runKeepingError(lua_State* state, int arguments, int results, Op& op) {
    return runKeepingError(
        state, arguments, results,
        [](lua_State* s, void* data) { return (*static_cast<Op*>(data))(s); }, &op);
}

}  // namespace elScriptProtected
