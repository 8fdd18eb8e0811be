// The cost of crossing between the engine and Lua: the engine calling a script function with two
// numbers (as the game raises its level hooks), and a script calling a registered native
// function (as level scripts call the game) that reads its first argument through getArg, as the
// game's functions do. Each reports the time of one call. Beside the native call, its reference:
// the same loop in the same state calling a plain Lua C function that reads the same argument
// with the raw C API. After the benchmarks, the two are timed in alternating rounds and the
// ratio printed. Target: a native call at most 3 times the plain one. The state runs under the
// level scripts' budget, as the game's does, and each loop is one budgeted call.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaLevelScriptHost.h"

namespace {

const char* const kScript =
    "total = 0 "
    "function levelTick(scaled, unscaled) total = total + scaled * unscaled return true end "
    "function callNative(n) for i = 1, n do native(i, 0.5) end end "
    "function callPlain(n) for i = 1, n do plain(i, 0.5) end end";

int plain(lua_State* state) {
    benchmark::DoNotOptimize(static_cast<float>(lua_tonumber(state, 1)));
    return 0;
}

elSSP<elScriptContext> makeContext() {
    elSSP<elScriptContext> context(new elScriptContext());
    context->setBudget({gaLevelScriptHost::kInstructionBudget, gaLevelScriptHost::kMemoryBudget,
                        gaLevelScriptHost::kTimeBudget});
    context->registerFunction("native", [](elSSP<elScriptContext> call) {
        benchmark::DoNotOptimize(call->getArg(0).toNumber());
        return 0;
    });
    lua_register(context->luaState(), "plain", plain);
    context->runBuffer(kScript, std::strlen(kScript), "bench");
    return context;
}

// Nanoseconds per call of one of the script's loops.
double loopNs(elScriptContext& context, const char* loop, int64_t calls) {
    const auto start = std::chrono::steady_clock::now();
    context.budget()->beginCall();
    context.prepareCall(loop);
    context.pushNumber(static_cast<double>(calls));
    context.call();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           static_cast<double>(calls);
}

void engineCallsScript(benchmark::State& state) {
    elSSP<elScriptContext> context = makeContext();
    for (auto _ : state) {
        context->budget()->beginCall();
        context->prepareCall("levelTick");
        context->pushNumber(1.0 / 30);
        context->pushNumber(1.0 / 30);
        benchmark::DoNotOptimize(context->callForBool());
    }
}
BENCHMARK(engineCallsScript);

void scriptCallsNative(benchmark::State& state) {
    elSSP<elScriptContext> context = makeContext();
    const int64_t calls = state.range(0);
    for (auto _ : state) {
        context->budget()->beginCall();
        context->prepareCall("callNative");
        context->pushNumber(static_cast<double>(calls));
        benchmark::DoNotOptimize(context->call());
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(scriptCallsNative)->Arg(1000);

void scriptCallsPlainC(benchmark::State& state) {
    elSSP<elScriptContext> context = makeContext();
    const int64_t calls = state.range(0);
    for (auto _ : state) {
        context->budget()->beginCall();
        context->prepareCall("callPlain");
        context->pushNumber(static_cast<double>(calls));
        benchmark::DoNotOptimize(context->call());
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(scriptCallsPlainC)->Arg(1000);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The pair in one state, alternating, median of the rounds.
    elSSP<elScriptContext> context = makeContext();
    constexpr int kRounds = 31;
    constexpr int64_t kCalls = 20000;
    std::vector<double> native, reference;
    for (int round = 0; round < kRounds; ++round) {
        native.push_back(loopNs(*context, "callNative", kCalls));
        reference.push_back(loopNs(*context, "callPlain", kCalls));
    }
    double load[3] = {};
    getloadavg(load, 3);
    const double n = median(native), r = median(reference);
    printf(
        "script -> native through getArg: %.1f ns a call; plain Lua C function: %.1f ns a "
        "call; ratio %.2f (target 3; median of %d rounds of %lld calls; load average %.2f)\n",
        n, r, n / r, kRounds, static_cast<long long>(kCalls), load[0]);
    return 0;
}
