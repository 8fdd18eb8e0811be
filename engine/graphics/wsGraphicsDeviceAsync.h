#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/wsThread.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "platform/kernel/pfEvent.h"

class wsGraphicsDevice;

// The asynchronous loading render: a second producer of frame packets that keeps the loading
// screen moving while the game thread loads. Started once at start-up, it waits for a kick; once
// kicked it builds and submits frames of the asynchronous viewports, one per display refresh,
// calling its callback before each, until kicked again. Only one producer builds frames at a
// time: the game thread hands over with a kick and takes back after the thread has acknowledged
// that kick, been kicked again and gone idle.
class wsGraphicsDeviceAsync : public wsThread {
public:
    explicit wsGraphicsDeviceAsync(wsGraphicsDevice& device) : wsThread(1), device_(device) {}
    ~wsGraphicsDeviceAsync() override { end(); }

    // The main loop's start of the thread; false when no thread could be made.
    bool begin();
    // Ends the thread (it must not be rendering) and waits for it.
    void end();
    bool isRunning() const { return started_ && !hasEnded(); }

    int run() override;

    // Set by the thread each time it waits for a kick (and when it ends).
    pfEvent idle{false, true};
    // Wakes the thread to start, and tells a rendering thread to stop.
    pfEvent kick{false, false};
    // Set by the thread when a kick has woken it.
    pfEvent acknowledge{true, false};
    std::atomic<elGraphicsDevice::asyncRenderCallback*> callback{nullptr};
    std::atomic<uint8_t> quit{0};
    std::atomic<uint8_t> active{0};
    std::atomic<uint32_t> runningThreadId{0};

private:
    wsGraphicsDevice& device_;
    bool started_ = false;
};
