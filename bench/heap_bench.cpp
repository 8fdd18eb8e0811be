// Compares the heap arena with the C library's malloc on a mixed workload: each thread keeps a
// working set of live blocks of 16 to 512 bytes and, at every step, frees a random one and
// allocates a block of a random size in its place, writing to the new block. One iteration is
// one step (a free and an allocation). Each case runs on 1 and 4 threads; after the usual table
// the best step time of each allocator and their ratio are printed per thread count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/elHeap.h"

namespace {

constexpr size_t kWorkingSet = 8192;
constexpr int kRepetitions = 5;

struct Allocator {
    void* (*allocate)(size_t);
    void (*release)(void*);
};

const Allocator kArena = {heapAlloc, heapFree};
const Allocator kMalloc = {std::malloc, std::free};

struct Random {
    uint64_t state;
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }
};

size_t randomSize(Random& random) { return 16 + random.next() % 497; }

void touch(void* block, size_t size) {
    auto* bytes = static_cast<unsigned char*>(block);
    bytes[0] = 1;
    bytes[size - 1] = 2;
    benchmark::DoNotOptimize(bytes);
}

void mixedWorkload(benchmark::State& state, const Allocator* allocator) {
    Random random{0x9E3779B97F4A7C15ull * static_cast<uint64_t>(state.thread_index() + 1)};
    std::vector<void*> live(kWorkingSet, nullptr);
    bool exhausted = false;
    for (void*& block : live) {
        size_t size = randomSize(random);
        block = allocator->allocate(size);
        if (!block) {
            exhausted = true;
            break;
        }
        touch(block, size);
    }
    for (auto _ : state) {
        if (exhausted) {
            state.SkipWithError("ran out of memory");
            break;
        }
        void*& block = live[random.next() % kWorkingSet];
        allocator->release(block);
        size_t size = randomSize(random);
        block = allocator->allocate(size);
        if (!block) {
            exhausted = true;
            continue;
        }
        touch(block, size);
    }
    for (void* block : live) allocator->release(block);
}

double minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

BENCHMARK_CAPTURE(mixedWorkload, arena, &kArena)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", minimum);
BENCHMARK_CAPTURE(mixedWorkload, malloc, &kMalloc)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", minimum);

// The console table, then the best time per step of each allocator and thread count, and the
// ratio of the arena's to malloc's. With several threads the time per step is wall time over the
// steps of all threads, so it measures throughput.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            bool best = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min"
                                                          : run.repetitions <= 1;
            if (!best) continue;
            const std::string& name = run.run_name.function_name;
            bool arena = name.find("/arena") != std::string::npos;
            double& slot = arena ? steps_[run.threads].first : steps_[run.threads].second;
            slot = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const {
        std::printf("\n%-8s %18s %18s %8s\n", "threads", "heap arena ns/step", "malloc ns/step",
                    "ratio");
        for (const auto& [threads, times] : steps_) {
            if (times.first <= 0 || times.second <= 0) continue;
            std::printf("%-8d %18.1f %18.1f %8.2f\n", static_cast<int>(threads), times.first,
                        times.second, times.first / times.second);
        }
    }

private:
    std::map<int64_t, std::pair<double, double>> steps_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
