#pragma once

#include <atomic>

// Base of every object that holds device objects in the default pool: the renderer calls
// onLostDevice before a reset (release them; it may come twice for one loss) and
// onResetDevice after it (make them again; false on failure), on the window thread with its
// callback registry locked.
//
// Registration may happen on any thread. A subclass registers in its constructor and must
// unregister as the first step of its own destructor: once unregisterLostDevice has returned,
// no sequence is running on the object and none will start, so its members can go. (The base
// destructor runs after them and would be too late to keep a sequence off a half-destroyed
// object.)
class wsLostDeviceCallback {
public:
    virtual ~wsLostDeviceCallback();
    virtual void onLostDevice() = 0;
    virtual bool onResetDevice() = 0;

    bool isRegistered() const { return registered_.load() != 0; }

protected:
    wsLostDeviceCallback() = default;
    // With the renderer that exists; nothing when there is none.
    void registerLostDevice();
    void unregisterLostDevice();

private:
    std::atomic<uint8_t> registered_{0};
};
