// Compares the heap arena with the C library's malloc on a mixed workload: each thread keeps a
// working set of live blocks of 16 to 512 bytes and, at every step, frees a random one and
// allocates a block of a random size in its place, writing to the new block. Prints the cost of
// one step (a free and an allocation) for each allocator on 1 and 4 threads, and their ratio.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/elHeap.h"

namespace {

constexpr size_t kWorkingSet = 8192;
constexpr size_t kSteps = 4000000;
constexpr int kRounds = 5;

struct Allocator {
    const char* name;
    void* (*allocate)(size_t);
    void (*release)(void*);
};

const Allocator kArena = {"heap arena", heapAlloc, heapFree};
const Allocator kMalloc = {"glibc malloc", std::malloc, std::free};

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
}

void workload(const Allocator& allocator, uint64_t seed, bool* failed) {
    Random random{seed};
    std::vector<void*> live(kWorkingSet);
    for (void*& block : live) {
        size_t size = randomSize(random);
        block = allocator.allocate(size);
        if (!block) {
            *failed = true;
            return;
        }
        touch(block, size);
    }
    for (size_t step = 0; step < kSteps; ++step) {
        void*& block = live[random.next() % kWorkingSet];
        allocator.release(block);
        size_t size = randomSize(random);
        block = allocator.allocate(size);
        if (!block) {
            *failed = true;
            break;
        }
        touch(block, size);
    }
    for (void* block : live) allocator.release(block);
}

// Nanoseconds per step of one thread, the best of several rounds.
double measure(const Allocator& allocator, int threads) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> workers;
        std::vector<char> failed(threads, 0);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back(workload, std::cref(allocator), 0x9E3779B97F4A7C15ull * (i + 1),
                                 reinterpret_cast<bool*>(&failed[i]));
        }
        for (std::thread& worker : workers) worker.join();
        std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        if (std::find(failed.begin(), failed.end(), 1) != failed.end()) {
            std::fprintf(stderr, "%s ran out of memory\n", allocator.name);
            std::exit(1);
        }
        best = std::min(best, elapsed.count() / kSteps);
    }
    return best;
}

}  // namespace

int main() {
    std::printf("working set %zu blocks of 16-512 bytes per thread, %zu steps per thread\n",
                kWorkingSet, kSteps);
    std::printf("%-8s %18s %18s %8s\n", "threads", "heap arena ns/step", "malloc ns/step", "ratio");
    for (int threads : {1, 4}) {
        double arena = measure(kArena, threads);
        double system = measure(kMalloc, threads);
        std::printf("%-8d %18.1f %18.1f %8.2f\n", threads, arena, system, arena / system);
    }
    return 0;
}
