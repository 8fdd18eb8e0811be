// The cost of crossing between the engine and Lua: the engine calling a script function with two
// numbers (as the game raises its level hooks), and a script calling a registered native
// function (as level scripts call the game). Each reports the time of one call.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/core/elSSP.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"

namespace {

const char* const kScript =
    "total = 0 "
    "function levelTick(scaled, unscaled) total = total + scaled * unscaled return true end "
    "function callNative(n) for i = 1, n do native(i, 0.5) end end";

elSSP<elScriptContext> makeContext() {
    elSSP<elScriptContext> context(new elScriptContext());
    context->registerFunction("native", [](elSSP<elScriptContext> call) {
        benchmark::DoNotOptimize(call->getArg(0).toNumber());
        return 0;
    });
    context->runBuffer(kScript, std::strlen(kScript), "bench");
    return context;
}

void engineCallsScript(benchmark::State& state) {
    elSSP<elScriptContext> context = makeContext();
    for (auto _ : state) {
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
        context->prepareCall("callNative");
        context->pushNumber(static_cast<double>(calls));
        benchmark::DoNotOptimize(context->call());
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}
BENCHMARK(scriptCallsNative)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
