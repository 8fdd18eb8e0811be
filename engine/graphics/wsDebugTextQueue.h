#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/vectorfast.h"

// On-screen debug text is switched on: refreshed by every present from the device's debug flags
// (bit 0x8), cleared when the asynchronous loading render starts.
extern std::atomic<uint8_t> g_debugTextEnabled;

// Lines waiting to become queued debug texts of one producing thread. Queue 0 belongs to the
// game thread, queue 1 to the helper thread; queue 2 is never flushed. Nothing in the game
// queues lines, but a flush keeps a queue empty all the same.
struct wsDebugTextQueue {
    struct Entry {
        int32_t first = 0;
        std::string text;
        uint32_t duration = 0;
        uint32_t columnOffset = 0;
        int32_t last = 0;
    };

    uint8_t enabled = 0;
    int32_t counters[2] = {};
    vectorfast<Entry> entries;
};

// The three queues, made by the first call and never freed.
wsDebugTextQueue* getDebugTextQueues();

// The main loop's flush of one queue: it takes the debug-text switch, hands its lines in order
// to the graphics device while the switch is on, and is emptied. Queue 0 is left alone while the
// asynchronous loading render runs.
void flushDebugText(uint32_t queue);
