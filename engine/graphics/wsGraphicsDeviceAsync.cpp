/*
 * Runs the asynchronous loading render thread. begin starts it once and remembers that it did; end
 * sets quit and kicks the thread awake before joining it. Each kick wakes the loop, which builds
 * frames until it is kicked again or the renderer stops.
 */
#include "engine/graphics/wsGraphicsDeviceAsync.h"

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"

bool wsGraphicsDeviceAsync::begin() {
    if (started_) return true;
    started_ = start(false);
    return started_;
}

void wsGraphicsDeviceAsync::end() {
    if (!started_) return;
    quit.store(1);
    kick.set();
    join();
    started_ = false;
}

int wsGraphicsDeviceAsync::run() {
    runningThreadId.store(pfCurrentThreadId());
    wsRenderer* renderer = wsRenderer::get();
    for (;;) {
        idle.set();
        kick.wait();
        idle.reset();
        acknowledge.set();
        if (quit.load()) break;
        // The first callback of a round is told 1 frame; each later one is told the periods that
        // buildAsyncFrame reports for the packet it took.
        uint32_t frames = 1;
        do {
            if (elGraphicsDevice::asyncRenderCallback* render = callback.load())
                render->render(frames, device_.getDisplayPeriod());
            frames = device_.buildAsyncFrame();
        } while (kick.wait(0) != pfWaitResult::signalled && !renderer->isStopped());
        if (renderer->isStopped()) break;
    }
    active.store(0);
    // A stop that saw the thread active waits for it to be idle: an end is idle too.
    idle.set();
    return 0;
}
