#include "engine/script/elScriptValue.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <map>
#include <string>

#include "tests/engine/script/scriptTestSupport.h"

namespace {

const char* const kLevel =
    "level = { name = 'orbit', count = '12', ratio = 0.25, hidden = false, visible = true, "
    "  pos = {1, 2}, full = {4, 5, 6}, sun = { energy = 100, moons = { {r = 1}, {r = 2} } }, "
    "  list = {'a', 'b', 'c'}, empty = {}, pairs = {a = 1, b = 2} }";

TEST(elScriptValueTest, ReadsNestedTablesWithConversionsAndDefaults) {
    auto context = contextRunning(kLevel);
    const elScriptValue level = context->getGlobal("level");
    ASSERT_EQ(level.getType(), elScriptValue::typeTable);

    EXPECT_STREQ(level.getString("name"), "orbit");
    EXPECT_EQ(level.getNumber("count"), 12.0f);        // numeric string as number
    EXPECT_STREQ(level.getString("ratio"), "0.25");    // number as text
    EXPECT_EQ(level.getNumber("name"), 0.0f);

    // Absent and false fields.
    EXPECT_EQ(level.getNumber("absent"), 0.0f);
    EXPECT_EQ(level.getString("absent"), nullptr);
    EXPECT_FALSE(level.getBool("absent"));
    EXPECT_TRUE(level.getField("absent").isNil());
    EXPECT_FALSE(level.hasField("absent"));
    EXPECT_TRUE(level.hasField("hidden"));
    EXPECT_FALSE(level.getBool("hidden"));
    EXPECT_TRUE(level.getBool("visible"));

    const elScriptValue moons = level.getField("sun").getField("moons");
    EXPECT_EQ(moons.length(), 2);
    EXPECT_EQ(moons.getFieldAt(1).getNumber("r"), 2.0f);
    EXPECT_TRUE(moons.getFieldAt(2).isNil());
    EXPECT_EQ(level.getField("sun").getNumber("energy"), 100.0f);

    const elScriptValue list = level.getField("list");
    EXPECT_STREQ(list.getStringAt(0), "a");  // 0-based
    EXPECT_STREQ(list.getStringAt(2), "c");
    EXPECT_EQ(list.getStringAt(3), nullptr);
    EXPECT_EQ(level.getField("full").getNumberAt(0), 4.0f);

    EXPECT_EQ(level.getField("full").length(), 3);
    EXPECT_EQ(level.getField("pairs").length(), 2);
    EXPECT_EQ(level.getField("empty").length(), 0);
    const elVec3 pos = level.getField("pos").toVec3();
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.y, 2.0f);
    EXPECT_EQ(pos.z, 0.0f);

    // A value that is not a table gives the defaults without looking.
    const elScriptValue name = level.getField("name");
    EXPECT_TRUE(name.getField("x").isNil());
    EXPECT_EQ(name.getNumberAt(0), 0.0f);
    EXPECT_EQ(name.length(), 0);
    EXPECT_TRUE(name.firstKey().isNil());
    EXPECT_TRUE(name.toBool());
    EXPECT_EQ(lua_gettop(context->luaState()), 0);
}

// A length the table does not back with entries is bounded by its pairs, so that loops over it
// end; lengths up to the trusted one are the table's own, holes included.
TEST(elScriptValueTest, LengthsAreBoundedByWhatTheTableHolds) {
    auto context = contextRunning(
        "sparse = {} local k = 2^29 while k >= 1 do sparse[k] = k k = k / 2 end\n"
        "dense = {} for i = 1, 5000 do dense[i] = i end\n"
        "holes = {1, 2, nil, 4}\n");
    struct Case {
        const char* global;
        int32_t length;
    };
    const Case cases[] = {{"sparse", 30}, {"dense", 5000}, {"holes", 4}};
    lua_State* state = context->luaState();
    for (const Case& c : cases) {
        EXPECT_EQ(context->getGlobal(c.global).length(), c.length) << c.global;
        lua_getglobal(state, c.global);
        EXPECT_EQ(elScriptValue::lengthOf(state, lua_gettop(state)), c.length) << c.global;
        lua_pop(state, 1);
    }
    lua_getglobal(state, "sparse");
    EXPECT_GT(lua_objlen(state, -1), 1u << 28);
    lua_pop(state, 1);
}

TEST(elScriptValueTest, IteratesEveryKeyOnce) {
    auto context = contextRunning("t = {10, 20, x = 'a', y = 'b'}");
    const elScriptValue table = context->getGlobal("t");
    std::map<std::string, std::string> seen;
    for (elScriptValue key = table.firstKey(); !key.isNil(); key = table.nextKey(key)) {
        const std::string name = key.toString();
        seen[name] = table.getFieldByKey(key).toString();
    }
    const std::map<std::string, std::string> expected = {
        {"1", "10"}, {"2", "20"}, {"x", "a"}, {"y", "b"}};
    EXPECT_EQ(seen, expected);
}

TEST(elScriptValueTest, AssignmentsKeepOneReferencePerHandle) {
    auto context = contextRunning("a = {1} b = {2}");
    elScriptValue first = context->getGlobal("a");
    elScriptValue second = context->getGlobal("b");
    for (int i = 0; i < 1000; ++i) {
        first = second;
        second = first;
        elScriptValue copy(first);
        first = copy;
    }
    EXPECT_EQ(first.getNumberAt(0), 2.0f);
    // Had any assignment leaked, fresh references would be numbered past a thousand.
    const elScriptValue fresh = context->getGlobal("a");
    EXPECT_LT(fresh.getRef(), 16);
    // Moves hand the reference over.
    elScriptValue moved(std::move(first));
    EXPECT_TRUE(first.isNil());
    EXPECT_EQ(moved.getNumberAt(0), 2.0f);
}

TEST(elScriptValueTest, TheLastHandleClosesTheState) {
    elScriptValue kept;
    {
        auto context = contextRunning("t = {name = 'kept'}");
        kept = context->getGlobal("t");
    }
    EXPECT_EQ(elScriptContext::liveCount(), 1);
    EXPECT_STREQ(kept.getString("name"), "kept");
    kept = elScriptValue();
    EXPECT_EQ(elScriptContext::liveCount(), 0);
}

// Keeps the first argument of its last call, and reads it while the call runs.
elScriptValue g_kept;
float g_readDuringCall = 0;
int keep(elSSP<elScriptContext> context) {
    g_kept = context->getArg(0);
    g_readDuringCall = g_kept.getNumber("answer");
    return 0;
}

TEST(elScriptValueTest, ArgumentsKeptAfterTheCallStayValid) {
    {
        auto context = contextRunning(nullptr);
        context->registerFunction("keep", keep);
        ASSERT_TRUE(run(context, "keep({answer = 42})"));
        // Also from inside a coroutine, which is collected afterwards.
        ASSERT_TRUE(run(context,
                        "local co = coroutine.create(function() keep({answer = 7}) end) "
                        "coroutine.resume(co) co = nil collectgarbage()"));
        EXPECT_EQ(g_readDuringCall, 7.0f);
    }
    // The argument holds the state open after its context and the coroutine have gone.
    EXPECT_EQ(g_kept.getNumber("answer"), 7.0f);
    EXPECT_EQ(elScriptContext::liveCount(), 2);  // the owning context and the call's wrapper
    g_kept = elScriptValue();
    EXPECT_EQ(elScriptContext::liveCount(), 0);
}

TEST(elScriptValueTest, RaisingMetamethodsGiveDefaults) {
    auto context = contextRunning(
        "t = setmetatable({}, {__index = function(_, k) if k == 'ok' then return 5 end "
        "error('no ' .. k) end})");
    const elScriptValue table = context->getGlobal("t");
    EXPECT_EQ(table.getNumber("ok"), 5.0f);
    EXPECT_EQ(table.getNumber("bad"), 0.0f);
    EXPECT_TRUE(table.getField("bad").isNil());
    EXPECT_FALSE(table.hasField("bad"));
    EXPECT_EQ(table.getString("bad"), nullptr);
    // A key the table does not hold makes the runtime raise: the iteration just ends.
    ASSERT_TRUE(run(context, "u = {k = 1} v = {j = 2}"));
    const elScriptValue foreignKey = context->getGlobal("v").firstKey();
    EXPECT_TRUE(context->getGlobal("u").nextKey(foreignKey).isNil());
    EXPECT_EQ(lua_gettop(context->luaState()), 0);
}

}  // namespace
