#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "engine/script/elScriptBudget.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "tests/engine/script/scriptTestSupport.h"

namespace {

// A table of 30 entries whose length reads 2^29 (keys 2^29, 2^28, ..., 1, made in that order).
constexpr const char* kSparse =
    "function sparse(value) local t = {} local k = 2^29 "
    "while k >= 1 do t[k] = value k = k / 2 end return t end\n";

constexpr elScriptBudget::Limits kLimits{2000000, 16 << 20, std::chrono::milliseconds(500)};

elSSP<elScriptContext> budgeted(const elScriptBudget::Limits& limits = kLimits) {
    elSSP<elScriptContext> context(new elScriptContext());
    EXPECT_TRUE(context->setBudget(limits));
    EXPECT_TRUE(run(context, kSparse));
    return context;
}

// Each script makes the host or the library work for ever, or for minutes, without a budget: it
// fails with the budget's error, and the next call with a fresh budget runs.
TEST(elScriptBudgetTest, WorkThatNeverEndsFailsTheCallNotTheHost) {
    struct Case {
        const char* what;
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"a loop", "while true do end", elScriptBudget::kInstructionsSpent},
        {"a loop that catches the error",
         "while true do pcall(function() while true do end end) end",
         elScriptBudget::kInstructionsSpent},
        {"a loop in a coroutine",
         "local co = coroutine.wrap(function() while true do end end) co()",
         elScriptBudget::kInstructionsSpent},
        // Collection metamethods run with the count hook off: the budget takes away the one way a
        // script makes a value that has one.
        {"a looping finaliser",
         "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end",
         "newproxy"},
        {"an insert far before the start", "table.insert({}, -2^31 + 2, 1)",
         elScriptBudget::kInstructionsSpent},
        {"an insert into a sparse table", "table.insert(sparse(1), 1, 0)",
         elScriptBudget::kInstructionsSpent},
        {"a remove from a sparse table", "table.remove(sparse(1), 1)",
         elScriptBudget::kInstructionsSpent},
        {"a native callback for each index", "table.foreachi(sparse(1), coroutine.running)",
         elScriptBudget::kInstructionsSpent},
        {"a sort with a native comparison", "table.sort(sparse(1), rawequal)",
         elScriptBudget::kInstructionsSpent},
        {"an insert at a position that is not a number", "table.insert({}, 0/0, 1)",
         "position out of bounds"},
        {"running out of memory", "local s = 'x' while true do s = s .. s end", "memory"},
    };
    auto context = budgeted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context->budget()->beginCall();
        EXPECT_FALSE(run(context, c.script));
        EXPECT_NE(std::string(context->lastError()).find(c.error), std::string::npos)
            << context->lastError();
        context->budget()->beginCall();
        EXPECT_TRUE(run(context, "after = 1"));
    }
}

// Instructions that cost much each (comparing long strings) are stopped by the clock.
TEST(elScriptBudgetTest, SlowInstructionsAreStoppedByTheTime) {
    auto context = budgeted({int64_t{1} << 40, 16 << 20, std::chrono::milliseconds(50)});
    ASSERT_TRUE(
        run(context, "local s = 'x' for i = 1, 20 do s = s .. s end a, b = s .. 'a', s .. 'b'"));
    context->budget()->beginCall();
    EXPECT_FALSE(run(context, "while true do local less = a < b end"));
    EXPECT_NE(std::string(context->lastError()).find(elScriptBudget::kTimeSpent),
              std::string::npos);
}

// Natives charge their work; once spent, the budget stays spent for the call, and a native's
// error reaches the script as an error raised at the calling line.
TEST(elScriptBudgetTest, NativesChargeTheirWorkAndRaiseErrors) {
    auto context = budgeted();
    context->registerFunction("work", [](elSSP<elScriptContext> c) {
        if (!c->charge(static_cast<int64_t>(c->getArgNumber(0)))) return 0;
        c->pushBool(true);
        return 1;
    });
    context->registerFunction("refuse", [](elSSP<elScriptContext> c) {
        c->pushNumber(1);
        c->raiseError("refused");
        c->raiseError("a second error is not kept");
        return 1;
    });
    const int32_t live = elScriptContext::liveCount();
    ASSERT_TRUE(run(context, "ok, message = pcall(function() refuse() end) worked = work(1000)"));
    EXPECT_FALSE(context->getGlobal("ok").toBool());
    EXPECT_STREQ(context->getGlobal("message").toString(), "[string \"test\"]:1: refused");
    EXPECT_TRUE(context->getGlobal("worked").toBool());
    EXPECT_EQ(elScriptContext::liveCount(), live);

    context->budget()->beginCall();
    EXPECT_FALSE(run(context, "work(3000000)"));
    EXPECT_STREQ(context->lastError(), "[string \"test\"]:1: instruction budget spent");
    EXPECT_STREQ(context->budget()->spentReason(), elScriptBudget::kInstructionsSpent);
    EXPECT_FALSE(elScriptBudget::spend(context->luaState(), 1));
    context->budget()->beginCall();
    EXPECT_EQ(context->budget()->spentReason(), nullptr);
    EXPECT_TRUE(run(context, "assert(work(1000))"));
}

// Without a budget the wrapped table functions are the library's own; a state has at most one
// budget, on an owning context.
TEST(elScriptBudgetTest, TheTableFunctionsWorkAsTheLibrarysWithAndWithoutABudget) {
    const char* script =
        "local t = {3, 1, 2}\n"
        "table.insert(t, 4) table.insert(t, 1, 0)\n"
        "removed = table.remove(t, 1) last = table.remove(t)\n"
        "table.sort(t) table.sort(t, function(a, b) return a > b end)\n"
        "sum = 0 table.foreachi(t, function(i, v) sum = sum + v end)\n"
        "text = table.concat(t, ',') outside = table.remove(t, 10)\n";
    for (bool withBudget : {false, true}) {
        SCOPED_TRACE(withBudget ? "with a budget" : "without");
        auto context = withBudget ? budgeted() : contextRunning(nullptr);
        ASSERT_TRUE(run(context, script)) << context->lastError();
        EXPECT_EQ(context->getGlobal("removed").toNumber(), 0.0f);
        EXPECT_EQ(context->getGlobal("last").toNumber(), 4.0f);
        EXPECT_STREQ(context->getGlobal("text").toString(), "3,2,1");
        EXPECT_EQ(context->getGlobal("sum").toNumber(), 6.0f);
        EXPECT_TRUE(context->getGlobal("outside").isNil());
        if (withBudget) {
            EXPECT_FALSE(context->setBudget(kLimits));
        }
    }
    elSSP<elScriptContext> owner(new elScriptContext());
    elScriptContext wrapping(owner->luaState());
    EXPECT_FALSE(wrapping.setBudget(kLimits));
}

}  // namespace
