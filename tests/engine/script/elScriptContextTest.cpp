/*
 * Exercises elScriptContext from the host side: which library names scripts can see, how failed
 * runs and raised errors leave the Lua stack, and the call protocol of prepareCall, then pushes,
 * then call or callForBool. Native functions registered with registerFunction read arguments
 * through getArg and its typed variants and return the number of values they pushed. Some natives
 * record into file-level globals (g_log, g_keptArguments, g_tableRead) that the tests then
 * inspect, so each test resets the globals it reads. Further tests cover memory exhaustion,
 * refusal of precompiled chunks, pool priming, and reuse of registry references.
 */
#include "engine/script/elScriptContext.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "engine/core/elHeap.h"
#include "engine/script/elScriptValue.h"
#include "tests/engine/script/scriptTestSupport.h"

namespace {

// Each case is checked by building a chunk of the form "result = type(expr)" and reading the
// global back.
TEST(elScriptContextTest, ScriptsSeeOnlyTheReducedLibrarySet) {
    auto context = contextRunning(nullptr);
    struct Case {
        const char* expression;
        const char* type;
    };
    const Case cases[] = {
        {"string", "nil"},          {"io", "nil"},
        {"os", "nil"},              {"package", "nil"},
        {"debug", "nil"},           {"require", "nil"},
        {"module", "nil"},          {"dofile", "nil"},
        {"loadfile", "nil"},        {"math.mod", "nil"},
        {"math.fmod", "nil"},       {"math.huge", "nil"},
        {"math.pow", "nil"},        {"math.random", "nil"},
        {"math.tan", "nil"},        {"math.atan2", "nil"},
        {"math.frexp", "nil"},      {"math.sqrt", "function"},
        {"math.log10", "function"}, {"math.pi", "number"},
        {"load", "function"},       {"loadstring", "function"},
        {"newproxy", "function"},   {"gcinfo", "function"},
        {"coroutine.wrap", "function"}, {"table.setn", "function"},
        {"table.sort", "function"}, {"_VERSION", "string"},
    };
    for (const Case& c : cases) {
        const std::string script = std::string("result = type(") + c.expression + ")";
        ASSERT_TRUE(run(context, script.c_str())) << c.expression;
        const elScriptValue result = context->getGlobal("result");
        EXPECT_STREQ(result.toString(), c.type) << c.expression;
    }
    EXPECT_STREQ(context->getGlobalString("_VERSION"), "Lua 5.1");
    // Nothing beyond the listed names: count the globals and the math entries.
    ASSERT_TRUE(run(context, "n = 0 for k in pairs(_G) do n = n + 1 end "
                             "m = 0 for k in pairs(math) do m = m + 1 end"));
    EXPECT_EQ(context->getGlobal("n").toNumber(), 30 + 2);  // the listed ones, result and n
    EXPECT_EQ(context->getGlobal("m").toNumber(), 14);
}

// The three failures are a runtime error, a syntax error and an error whose value is a table
// rather than a string.
TEST(elScriptContextTest, AFailedRunLeavesTheContextUsable) {
    auto context = contextRunning("before = 1");
    const int top = lua_gettop(context->luaState());
    EXPECT_FALSE(run(context, "undefinedFunction()"));
    EXPECT_FALSE(run(context, "this is not lua"));
    EXPECT_FALSE(run(context, "error({})"));
    // A failed run must leave the stack as it found it, whatever kind of error it hit.
    EXPECT_EQ(lua_gettop(context->luaState()), top);
    EXPECT_TRUE(run(context, "after = before + 1"));
    EXPECT_EQ(context->getGlobal("after").toNumber(), 2.0f);
}

// callForBool follows Lua truth: only nil, false, no result or a failed call give false, so 0 and
// '' count as true.
TEST(elScriptContextTest, CallForBoolReadsTheResultsTruth) {
    auto context = contextRunning(
        "function nothing() end function returnsNil() return nil end "
        "function returnsFalse() return false end function returnsZero() return 0 end "
        "function returnsEmpty() return '' end function fails() error('x') end "
        "function echo(a) return a end");
    struct Case {
        const char* function;
        bool expected;
    };
    const Case cases[] = {{"nothing", false},    {"returnsNil", false}, {"returnsFalse", false},
                          {"returnsZero", true}, {"returnsEmpty", true}, {"fails", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(context->prepareCall(c.function)) << c.function;
        EXPECT_EQ(context->callForBool(), c.expected) << c.function;
        // Each call clears the pending state and pops its results, which the stack top of 0
        // confirms.
        EXPECT_FALSE(context->isCallPending());
        EXPECT_EQ(lua_gettop(context->luaState()), 0) << c.function;
    }
    ASSERT_TRUE(context->prepareCall("echo"));
    context->pushBool(false);
    // The argument false is passed through echo and returned, so the result is false.
    EXPECT_FALSE(context->callForBool());
}

TEST(elScriptContextTest, CallsNeedAPreparedFunction) {
    auto context = contextRunning("notAFunction = 3 function f(a, b) total = a + b end");
    // A value pushed without prepareCall must not be called, and both call forms must leave it on
    // the stack.
    lua_pushinteger(context->luaState(), 7);
    EXPECT_FALSE(context->callForBool());
    EXPECT_FALSE(context->call());
    EXPECT_EQ(lua_gettop(context->luaState()), 1);
    lua_settop(context->luaState(), 0);

    // A name bound to a number and a name with no value both fail without pushing anything.
    EXPECT_FALSE(context->prepareCall("notAFunction"));
    EXPECT_FALSE(context->prepareCall("missing"));
    EXPECT_EQ(lua_gettop(context->luaState()), 0);

    ASSERT_TRUE(context->prepareCall("f"));
    EXPECT_FALSE(context->prepareCall("f"));  // one call at a time
    context->pushNumber(2);
    context->pushNumber(3.5);
    // Only pushes made after prepareCall count as arguments: 2 here.
    EXPECT_EQ(context->pendingArgCount(), 2u);
    EXPECT_TRUE(context->call());
    // f was called with 2 and 3.5, so total is 5.5.
    EXPECT_EQ(context->getGlobal("total").toNumber(), 5.5f);
}

// Natives used by the scripts below.
struct NativeLog {
    std::vector<std::string> kinds;
    float number = 0;
    std::string text;
    std::string convertedNumber;
    bool flag = false;
    float field = 0;
};
NativeLog g_log;

// Records the kind of each argument, reads several of them through different accessors, and
// returns two values.
int recordArguments(elSSP<elScriptContext> context) {
    for (int32_t i = 0;; ++i) {
        const elScriptValue argument = context->getArg(i);
        // A nil argument is recorded while the next one is not nil, so the leading nil here
        // counts; two nils in a row end the scan, so at i = 8 the loop stops after 8 kinds.
        if (argument.isNil() && context->getArg(i + 1).isNil()) break;
        static const char* const names[] = {"nil",   "boolean",  "number", "string",
                                            "table", "function", "other"};
        // The names follow getType's order; the test expects coroutines and userdata to map to
        // "other".
        g_log.kinds.push_back(names[argument.getType()]);
    }
    // Arguments are zero-based: index 1 is 2.5 and index 2 is 'text'.
    g_log.number = context->getArg(1).toNumber();
    g_log.text = context->getArgString(2);
    // Reading the number 2.5 as a string converts it to "2.5".
    g_log.convertedNumber = context->getArgString(1);
    g_log.flag = context->getArg(3).toBool();
    g_log.field = context->getArg(4).getNumber("x");
    // A table argument has no string form, so the string accessor returns null.
    EXPECT_EQ(context->getArgString(4), nullptr);
    context->pushNumber(42);
    context->pushString("two");
    // The return value is the number of values pushed, which become a and b in the script.
    return 2;
}

// Calls a script function that raises and runs a chunk that raises; both only return false here,
// and the native still returns true.
int raiseNothingButCallBack(elSSP<elScriptContext> context) {
    // A callback into a failing script function: the error stays inside the call.
    EXPECT_TRUE(context->prepareCall("failing"));
    EXPECT_FALSE(context->callForBool());
    EXPECT_FALSE(context->runBuffer("error('inner')", 14, "inner"));
    context->pushBool(true);
    return 1;
}

int claimsTooMany(elSSP<elScriptContext> context) {
    context->pushNumber(1);
    // Claims 50 results after pushing one; the test expects select('#') to see exactly 1.
    return 50;
}

TEST(elScriptContextTest, NativeFunctionsReadEveryArgumentKindAndReturnResults) {
    auto context = contextRunning(nullptr);
    g_log = NativeLog{};
    ASSERT_TRUE(context->registerFunction("record", recordArguments));
    ASSERT_TRUE(run(context,
                    "a, b = record(nil, 2.5, 'text', true, {x = 7}, print, "
                    "coroutine.create(function() end), newproxy())"));
    const std::vector<std::string> kinds = {"nil",   "number",   "string", "boolean",
                                            "table", "function", "other",  "other"};
    EXPECT_EQ(g_log.kinds, kinds);
    EXPECT_EQ(g_log.number, 2.5f);
    EXPECT_EQ(g_log.text, "text");
    EXPECT_EQ(g_log.convertedNumber, "2.5");
    EXPECT_TRUE(g_log.flag);
    EXPECT_EQ(g_log.field, 7.0f);
    EXPECT_EQ(context->getGlobal("a").toNumber(), 42.0f);
    EXPECT_STREQ(context->getGlobal("b").toString(), "two");
    // Only the owning context is left once the call is over.
    EXPECT_EQ(elScriptContext::liveCount(), 1);
}

// Arguments kept past the call that read them, as a tutorial keeps its callback.
std::vector<elScriptValue> g_keptArguments;

int keepEveryArgument(elSSP<elScriptContext> context) {
    // The five values go into a global vector and outlive both the call and the context that gave
    // them.
    for (int32_t i = 0; i < 5; ++i) g_keptArguments.push_back(context->getArg(i));
    return 0;
}

TEST(elScriptContextTest, ArgumentsKeptPastTheCallStayReadable) {
    g_keptArguments.clear();
    {
        auto context = contextRunning("t = {[3] = 'three', answer = 42}");
        ASSERT_TRUE(context->registerFunction("keepAll", keepEveryArgument));
        ASSERT_TRUE(run(context,
                        "keepAll(3, false, 'text', t, function() return 'called' end) "
                        "collectgarbage()"));
        ASSERT_EQ(g_keptArguments.size(), 5u);
        EXPECT_EQ(g_keptArguments[0].getType(), elScriptValue::typeNumber);
        EXPECT_EQ(g_keptArguments[0].toNumber(), 3.0f);
        EXPECT_STREQ(g_keptArguments[0].toString(), "3");
        EXPECT_EQ(g_keptArguments[1].getType(), elScriptValue::typeBoolean);
        EXPECT_FALSE(g_keptArguments[1].toBool());
        EXPECT_STREQ(g_keptArguments[2].toString(), "text");
        // Field reads go through the kept table value, not through a global look-up.
        EXPECT_EQ(g_keptArguments[3].getNumber("answer"), 42.0f);
        // A number argument used as a key of a table argument.
        EXPECT_STREQ(g_keptArguments[3].getFieldByKey(g_keptArguments[0]).toString(), "three");
        EXPECT_EQ(g_keptArguments[4].getType(), elScriptValue::typeFunction);
        // Scalars need no reference: copies of them are plain copies.
        const elScriptValue copy = g_keptArguments[0];
        EXPECT_EQ(copy.toNumber(), 3.0f);
    }
    // The kept values hold the state open after its context's last holder went; the call's own
    // context is long gone.
    EXPECT_EQ(elScriptContext::liveCount(), 1);
    g_keptArguments.clear();
    EXPECT_EQ(elScriptContext::liveCount(), 0);
}

TEST(elScriptContextTest, ErrorsInsideCallbacksLeaveTheHostWorking) {
    auto context = contextRunning("function failing() error('boom') end");
    ASSERT_TRUE(context->registerFunction("callBack", raiseNothingButCallBack));
    ASSERT_TRUE(context->registerFunction("claimsTooMany", claimsTooMany));
    EXPECT_TRUE(run(context, "ok = callBack()"));
    EXPECT_TRUE(context->getGlobal("ok").toBool());
    EXPECT_TRUE(run(context, "count = select('#', claimsTooMany())"));
    EXPECT_EQ(context->getGlobal("count").toNumber(), 1.0f);
    // An error raised by the script after a native call is an ordinary failed run.
    EXPECT_FALSE(run(context, "callBack() error('after')"));
    EXPECT_TRUE(run(context, "fine = true"));
    EXPECT_EQ(elScriptContext::liveCount(), 1);
}

TEST(elScriptContextTest, HostAccessesThatRaiseAreContained) {
    // Metamethods that raise on every global read and write, and a finaliser that raises.
    auto context = contextRunning(
        "function hook() return true end "
        "setmetatable(_G, {__index = function() error('read') end, "
        "                  __newindex = function() error('write') end}) "
        "local p = newproxy(true) getmetatable(p).__gc = function() error('gc') end p = nil");
    // The raising __index makes both reads fail, and both give the missing result instead of
    // propagating the error.
    EXPECT_TRUE(context->getGlobal("missing").isNil());
    EXPECT_EQ(context->getGlobalString("missing"), nullptr);
    // A look-up that raised is a failure to report, not a missing function.
    EXPECT_FALSE(context->prepareCall("missing"));
    EXPECT_NE(std::string(context->lastError()).find("read"), std::string::npos);
    EXPECT_EQ(lua_gettop(context->luaState()), 0);
    // Registering a global has to go through the raising __newindex, so it fails.
    EXPECT_FALSE(context->registerFunction("newNative", claimsTooMany));
    // hook was set before the metatable, so its look-up finds a raw field and never calls __index.
    ASSERT_TRUE(context->prepareCall("hook"));
    EXPECT_TRUE(context->callForBool());
    EXPECT_EQ(lua_gettop(context->luaState()), 0);
}

// Takes every block the heap arena can give until it is released.
class HeapExhaustion {
public:
    HeapExhaustion() {
        // Sizes run from 2^28 halving down to 16, and each size is taken until the heap refuses
        // it, so only pieces under 16 bytes are left free.
        for (size_t size = size_t{1} << 28; size >= 16; size /= 2) {
            while (void* block = heapAlloc(size)) blocks_.push_back(block);
        }
    }
    ~HeapExhaustion() { release(); }
    void release() {
        for (void* block : blocks_) heapFree(block);
        blocks_.clear();
    }

private:
    std::vector<void*> blocks_;
};

TEST(elScriptContextTest, RunningOutOfMemoryFailsTheOperationNotTheProcess) {
    auto context = contextRunning(
        "function fill(n) local t = {} for i = 1, n do t[i] = i end return true end");
    const std::string longText(300, 'x');  // beyond the Lua pools: only the heap can hold it
    HeapExhaustion full;
    EXPECT_FALSE(context->pushString(longText.c_str()));
    EXPECT_FALSE(run(context, "big = {} for i = 1, 100000 do big[i] = i end"));
    // With no memory left, prepareCall may fail too, so the call is only tried when it succeeded.
    if (context->prepareCall("fill")) {
        context->pushNumber(100000);
        EXPECT_FALSE(context->callForBool());
    }
    // Every failed operation above must leave the stack empty.
    EXPECT_EQ(lua_gettop(context->luaState()), 0);

    // Once the blocks are freed, the same three operations must succeed in the same context.
    full.release();
    EXPECT_TRUE(context->pushString(longText.c_str()));
    lua_settop(context->luaState(), 0);
    EXPECT_TRUE(run(context, "big = {} for i = 1, 100000 do big[i] = i end"));
    ASSERT_TRUE(context->prepareCall("fill"));
    context->pushNumber(100000);
    EXPECT_TRUE(context->callForBool());
}

// Builds bytecode in a separate plain Lua state: the chunk is loaded, then dumped through a writer
// that appends each piece to a string and returns 0 to keep the dump going.
std::string dumpedChunk(const char* source) {
    lua_State* state = luaL_newstate();
    std::string bytes;
    luaL_loadstring(state, source);
    lua_dump(
        state,
        [](lua_State*, const void* data, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
            return 0;
        },
        &bytes);
    lua_close(state);
    return bytes;
}

TEST(elScriptContextTest, PrecompiledChunksAreRefused) {
    const std::string chunk = dumpedChunk("ran = true");
    // The dump must begin with the Lua binary signature, or the refusal below would prove nothing.
    ASSERT_EQ(chunk.substr(0, 4), "\x1bLua");
    auto context = contextRunning(nullptr);
    // The binary chunk is refused before it runs, so ran is never set.
    EXPECT_FALSE(context->runBuffer(chunk.data(), chunk.size(), "binary"));
    EXPECT_TRUE(context->getGlobal("ran").isNil());

    // Scripts cannot load them either.
    ASSERT_TRUE(run(context,
                    "f, message = loadstring('\\27Lua\\81\\0') "
                    "g, message2 = load(function() if not done then done = true "
                    "return '\\27Lua' end end) "
                    "h = loadstring('return 5')"));
    EXPECT_TRUE(context->getGlobal("f").isNil());
    EXPECT_STREQ(context->getGlobal("message").toString(), "precompiled chunks are not accepted");
    EXPECT_TRUE(context->getGlobal("g").isNil());
    EXPECT_EQ(context->getGlobal("h").getType(), elScriptValue::typeFunction);
    // A reader that gives source text and then nothing loads normally, and the call returns 1 + 1.
    ASSERT_TRUE(run(context, "k = load(function() if not d2 then d2 = true "
                             "return 'return 1 + 1' end end)() "));
    EXPECT_EQ(context->getGlobal("k").toNumber(), 2.0f);
}

TEST(elScriptContextTest, PrimingThePoolTakesItsChunk) {
    // After priming, the pool owns a chunk but has no blocks in use.
    elScriptContext::primePoolOnce();
    EXPECT_NE(elScriptContext::pool().chunk(), nullptr);
    EXPECT_EQ(elScriptContext::pool().blocksInUse(), 0u);
}

}  // namespace

namespace {

struct TableRead {
    float x = 0.0f;
    std::string name;
    bool ran = false;
};
TableRead g_tableRead;

// Reads argument 1 as a number (a string such as '2.5' converts) and argument 2 as a bool, then
// reads argument 0's fields inside readArgTable and returns whether that read succeeded.
int readFast(elSSP<elScriptContext> context) {
    g_tableRead = TableRead{};
    g_log.number = context->getArgNumber(1);
    g_log.flag = context->getArgBool(2);
    auto read = [](lua_State* s) {
        g_tableRead.ran = true;
        // The reader finds the table at stack index 1, so readArgTable must place it there.
        lua_getfield(s, 1, "x");
        g_tableRead.x = static_cast<float>(lua_tonumber(s, -1));
        lua_getfield(s, 1, "name");
        if (const char* text = lua_tostring(s, -1)) g_tableRead.name = text;
        return 0;
    };
    context->pushBool(context->readArgTable(0, read));
    return 1;
}

}  // namespace

// A native reads plain arguments straight from the stack and a table argument in one protected
// read, whose metamethods may raise without harm.
TEST(elScriptContextTest, FastArgumentReads) {
    auto context = contextRunning(
        "raising = setmetatable({}, {__index = function() error('no field') end})");
    ASSERT_TRUE(context->registerFunction("readFast", readFast));
    ASSERT_TRUE(run(context, "ok = readFast({x = 4, name = 'gate'}, '2.5', 0)"));
    EXPECT_TRUE(context->getGlobal("ok").toBool());
    EXPECT_EQ(g_tableRead.x, 4.0f);
    EXPECT_EQ(g_tableRead.name, "gate");
    EXPECT_EQ(g_log.number, 2.5f);
    // The second call's missing arguments read as 0 and false, and the raising __index makes the
    // table read return false after the reader has started.
    EXPECT_TRUE(g_log.flag);  // 0 is true in Lua

    ASSERT_TRUE(run(context, "ok = readFast(raising, nil, nil)"));
    EXPECT_FALSE(context->getGlobal("ok").toBool());
    EXPECT_TRUE(g_tableRead.ran);
    EXPECT_EQ(g_log.number, 0.0f);
    EXPECT_FALSE(g_log.flag);

    // A string argument is rejected before the reader runs, which is why ran stays false.
    ASSERT_TRUE(run(context, "ok = readFast('not a table')"));
    EXPECT_FALSE(context->getGlobal("ok").toBool());
    EXPECT_FALSE(g_tableRead.ran);
    // None of these reads may leave values on the host stack or extra contexts alive.
    EXPECT_EQ(lua_gettop(context->luaState()), 0);
    EXPECT_EQ(elScriptContext::liveCount(), 1);
}

// Values taken and dropped in a loop reuse the registry's freed slots: the registry does not
// grow, and every value reads what it was given.
TEST(elScriptContextTest, ReferencesAreReused) {
    auto context = contextRunning("t = {10, 20, 30}");
    elScriptValue table = context->getGlobal("t");
    for (int round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 3; ++i) {
            // getFieldAt is zero-based, so index i holds 10 * (i + 1): 10, 20 and 30.
            const elScriptValue element = table.getFieldAt(i);
            EXPECT_EQ(element.toNumber(), 10.0f * static_cast<float>(i + 1));
        }
    }
    lua_State* s = context->luaState();
    size_t registry = 0;
    for (int round = 0; round < 100; ++round) {
        // The first round makes room for two values held at once.
        if (round == 1) registry = lua_objlen(s, LUA_REGISTRYINDEX);
        const elScriptValue element = table.getFieldAt(round % 3);
        const elScriptValue copy = element;
        EXPECT_EQ(copy.toNumber(), element.toNumber());
    }
    // The registry's array length stays where it was after round 1, so dropped references give
    // their slots back.
    EXPECT_EQ(lua_objlen(s, LUA_REGISTRYINDEX), registry);
    // Index 5 is past the three elements and reads as nil.
    EXPECT_TRUE(table.getFieldAt(5).isNil());
}
