#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/elHeapArena.h"
#include "tests/support/watchdog.h"

namespace {

// Every block starts with its size and a tag and is filled with the tag, so a block that two
// threads were handed, or that the arena overwrote, shows up when it is checked.
struct Header {
    uint32_t size;
    uint32_t tag;
};

void stamp(void* block, uint32_t size, uint32_t tag) {
    Header header{size, tag};
    std::memcpy(block, &header, sizeof header);
    std::memset(static_cast<char*>(block) + sizeof header, static_cast<int>(tag & 0xff),
                size - sizeof header);
}

bool intact(const void* block) {
    Header header;
    std::memcpy(&header, block, sizeof header);
    const auto* bytes = static_cast<const unsigned char*>(block) + sizeof header;
    for (uint32_t i = 0; i < header.size - sizeof header; ++i) {
        if (bytes[i] != (header.tag & 0xff)) return false;
    }
    return true;
}

// Threads allocate, reallocate, align and free at once on a fresh arena (so they also race to
// reserve it), and pass blocks to each other through shared slots, so blocks are freed on
// threads other than the ones that allocated them.
TEST(elHeapArena, StaysConsistentUnderManyThreads) {
    Watchdog watchdog(120, "heap stress");
    constexpr int kThreads = 6;
    constexpr int kOperations = 20000;
    constexpr size_t kLocalSlots = 64;
    constexpr size_t kSharedSlots = 64;

    elHeapArena arena(32 << 20);
    std::vector<std::atomic<void*>> shared(kSharedSlots);
    std::atomic<bool> go{false};
    std::atomic<int> faults{0};

    auto work = [&](int index) {
        std::mt19937 random(static_cast<uint32_t>(index) * 7919u + 1);
        std::vector<void*> local(kLocalSlots, nullptr);
        auto release = [&](void* block) {
            if (!block) return;
            if (!intact(block)) ++faults;
            arena.free(block);
        };
        while (!go.load()) std::this_thread::yield();
        for (int op = 0; op < kOperations; ++op) {
            void*& slot = local[random() % kLocalSlots];
            auto size = static_cast<uint32_t>(sizeof(Header) + random() % 2048);
            auto tag = static_cast<uint32_t>(random());
            switch (random() % 5) {
                case 0:
                case 1:
                    release(slot);
                    slot = arena.allocate(size);
                    break;
                case 2:
                    release(slot);
                    slot = arena.allocateAligned(size, size_t{32} << (random() % 5));
                    break;
                case 3: {
                    if (slot && !intact(slot)) ++faults;
                    void* moved = arena.reallocate(slot, size);
                    if (!moved) {
                        ++faults;
                        continue;
                    }
                    slot = moved;
                    break;
                }
                default: slot = shared[random() % kSharedSlots].exchange(slot); continue;
            }
            if (!slot) {
                ++faults;
                continue;
            }
            stamp(slot, size, tag);
        }
        for (void* block : local) release(block);
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(work, i);
    go = true;
    for (std::thread& thread : threads) thread.join();
    for (std::atomic<void*>& slot : shared) {
        void* block = slot.exchange(nullptr);
        if (block && !intact(block)) ++faults;
        arena.free(block);
    }

    EXPECT_EQ(faults.load(), 0);
    elHeapStatistics stats = arena.statistics();
    EXPECT_EQ(stats.freeChunks, 1u);
    EXPECT_EQ(stats.usedBytes, 0u);
}

}  // namespace
