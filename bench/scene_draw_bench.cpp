// Builds and draws a scene of the demo data's models on the null device: 2,000 3D visuals of the
// five demo models (half of them behind the camera, so culled) and 500 2D sprites, in one
// viewport. Frames are built on the game thread's side and drawn by the renderer one after the
// other, so each side's time is its own. Prints microseconds per frame for each (median of
// several rounds); the target is under 1 ms of game-thread time per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/benchDemoScene.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/elVisual3d.h"
#include "engine/shaders/wsShaderManager.h"

namespace {

constexpr int kModels3d = 2000;
constexpr int kSprites = 500;
constexpr int kWarmFrames = 20;
constexpr int kFrames = 200;
constexpr int kRounds = 7;
constexpr double kTargetUs = 1000.0;
constexpr const auto& kModels = benchDemoScene::kModels;

using Clock = std::chrono::steady_clock;

double usSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A small repeatable spread.
float spread(uint32_t& state, float low, float high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
}

}  // namespace

int main() {
    benchDemoScene scene;
    if (!scene.start("scene_draw_bench", "-720")) return 1;
    wsRenderer& renderer = scene.renderer;
    // The null device keeps a record of every draw unless told not to.
    renderer.device->record().recording = false;
    wsShaderManager::create();
    if (!wsShaderManager::get()->createPrograms()) {
        fprintf(stderr, "scene_draw_bench: no shader programs\n");
        return 1;
    }
    renderer.pacer().setHolding(false);

    std::vector<double> gameRounds, renderRounds;
    size_t entries3d = 0, entries2d = 0;
    {
        wsGraphicsDevice device;
        device.initGameSide();
        elSSP<elViewport> viewport(
            new elViewport(elInstance("bench"), 0, kModels3d + kSprites, 0, 0));
        viewport->camera = new elCamera();
        viewport->camera->aspect = 1280.0f / 720.0f;
        viewport->camera->farDistance = 2000.0f;
        uint32_t seed = 12345;
        std::vector<elSSP<elVisual3d>> models;
        for (int i = 0; i < kModels3d; ++i) {
            elSSP<elVisual3d> visual(new elVisual3d());
            visual->model = elModelResource(kModels[i % 5]);
            // Every second one behind the camera.
            const float z = i % 2 ? spread(seed, -300.0f, -20.0f) : spread(seed, 20.0f, 300.0f);
            const float reach = z > 0.0f ? z * 0.5f : 100.0f;
            visual->transform = elMatrix34::fromRotationZ(spread(seed, 0.0f, 6.0f));
            visual->transform.translation() =
                elVec3(spread(seed, -reach, reach), spread(seed, -reach, reach) * 0.5f, z);
            viewport->addVisual(visual.get());
            models.push_back(visual);
        }
        std::vector<elSSP<elVisual2d>> sprites;
        for (int i = 0; i < kSprites; ++i) {
            elSSP<elVisual2d> sprite(
                new elVisual2d(elTextureResource("sphere/textures"), elTextureResource("surface")));
            sprite->setPosition(spread(seed, 0, 1280), spread(seed, 0, 720));
            sprite->setScale(0.25f, 0.25f);
            sprite->drawOrder = 16 + i % 8;
            viewport->addVisual(sprite.get());
            sprites.push_back(sprite);
        }

        auto frame = [&](double& game, double& render) {
            device.beginFrame();
            const Clock::time_point built = Clock::now();
            device.buildFrame(false);
            device.submitFrame(false);
            game += usSince(built);
            const Clock::time_point drawn = Clock::now();
            renderer.renderFrame();
            render += usSince(drawn);
        };
        double unused = 0.0;
        for (int i = 0; i < kWarmFrames; ++i) frame(unused, unused);
        for (int round = 0; round < kRounds; ++round) {
            double game = 0.0, render = 0.0;
            for (int i = 0; i < kFrames; ++i) frame(game, render);
            gameRounds.push_back(game / kFrames);
            renderRounds.push_back(render / kFrames);
        }
        const wsRenderFrame& last = device.packet(device.getPacketIndex() ^ 1);
        entries3d = last.viewports.at(0)->drawList3d.size();
        entries2d = last.viewports.at(0)->drawList2d.size();
        device.pauseAsync();
        viewport.release();
    }
    scene.finish();

    const double game = benchMedian(gameRounds), render = benchMedian(renderRounds);
    printf(
        "scene of %d 3D visuals (half culled) and %d sprites, null device: %zu 3D and %zu 2D "
        "draw entries a frame\n",
        kModels3d, kSprites, entries3d, entries2d);
    printf("game thread:   %8.1f us per frame (best %.1f, worst %.1f)\n", game,
           *std::min_element(gameRounds.begin(), gameRounds.end()),
           *std::max_element(gameRounds.begin(), gameRounds.end()));
    printf("render thread: %8.1f us per frame (best %.1f, worst %.1f)\n", render,
           *std::min_element(renderRounds.begin(), renderRounds.end()),
           *std::max_element(renderRounds.begin(), renderRounds.end()));
    printf("(median of %d rounds of %d frames; target: game thread under %.0f us) %s\n", kRounds,
           kFrames, kTargetUs, game < kTargetUs ? "met" : "missed");
    return 0;
}
