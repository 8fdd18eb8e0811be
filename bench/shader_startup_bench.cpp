// Renderer start-up on Mesa (GL through the software rasteriser, SDL's offscreen driver): the
// time from the device to the first presented frame with every program slot made, beside the
// same pipeline without programs, and the cost of linking every shader's program pair ahead of
// a level. The whole game's target is its first frame within one second.
#include <cstdio>
#include <cstdlib>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/kernel/pfClock.h"

namespace {

double now() {
    int64_t ticks = 0, frequency = 1;
    pfQueryCounter(ticks);
    pfQueryCounterFrequency(frequency);
    return double(ticks) * 1000.0 / double(frequency);
}

// Milliseconds from the device's creation to the first presented frame; with programs, the
// programs' share in programMs and the ahead-of-level link in linkMs.
double startUp(bool programs, double& programMs, double& linkMs) {
    wsRenderer renderer;
    renderer.backend = pfGraphicsBackend::gl;
    renderer.createFrameEvents();
    renderer.parseCommandLine("-720");
    renderer.layoutScreens();
    const double start = now();
    if (!renderer.createDevice()) {
        fprintf(stderr, "shader_startup_bench: %s\n", renderer.lastError.c_str());
        std::exit(1);
    }
    renderer.textureQueue.attach(renderer.device);
    renderer.pacer().setHolding(false);
    if (programs) {
        const double before = now();
        wsShaderManager::create();
        if (!wsShaderManager::get()->createPrograms()) {
            fprintf(stderr, "shader_startup_bench: the programs failed\n");
            std::exit(1);
        }
        programMs = now() - before;
    }
    double firstFrame = 0.0;
    {
        wsGraphicsDevice device;
        device.present();
        renderer.renderFrame();
        firstFrame = now() - start;
        if (programs) {
            const double before = now();
            wsShaderManager::get()->linkShaders();
            linkMs = now() - before;
        }
    }
    renderer.shutdown();
    return firstFrame;
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    double programMs = 0.0, linkMs = 0.0, unused = 0.0;
    // The first device of the process also loads the video and GL drivers: not counted.
    startUp(false, unused, unused);
    const double without = startUp(false, unused, unused);
    const double with = startUp(true, programMs, linkMs);
    printf("first frame without programs %8.1f ms\n", without);
    printf("first frame with programs    %8.1f ms (programs %.1f ms)\n", with, programMs);
    printf("linking every shader's pair  %8.1f ms (at level set-up)\n", linkMs);
    return 0;
}
