/*
 * Holds the three debug-line queues and flushes one of them per call into the graphics device.
 */
#include "engine/graphics/wsDebugTextQueue.h"

#include "engine/graphics/wsGraphicsDevice.h"

std::atomic<uint8_t> g_debugTextEnabled{0};

wsDebugTextQueue* getDebugTextQueues() {
    static wsDebugTextQueue* queues = new wsDebugTextQueue[3];
    return queues;
}

void flushDebugText(uint32_t queue) {
    if (queue > 1) return;
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (queue == 0 && device && device->isAsyncRendering()) return;
    wsDebugTextQueue& q = getDebugTextQueues()[queue];
    q.enabled = g_debugTextEnabled.load();
    if (q.enabled && device) {
        for (const wsDebugTextQueue::Entry& entry : q.entries)
            device->addDebugText(queue, entry.columnOffset, entry.text.c_str(), entry.duration);
    }
    // Counters and lines are cleared even when the switch is off or there is no device, so nothing
    // carries into the next frame.
    q.counters[0] = q.counters[1] = 0;
    q.entries.clear();
}
