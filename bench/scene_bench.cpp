// Loads the demo data's models with their texture sets and animations, at once and through the
// load queue and loader thread, on the null device: textures and buffers are made as the render
// thread makes them. The load queue is pumped as fast as it goes (one frame = one pump and one
// render pass, with no display pacing), so the queued figure is the work, not the frames a
// queued set spreads its textures over. Prints milliseconds per model and per MiB of files (median
// of several rounds); the target is the demo level's resources loaded in under 200 ms in total.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchDemoScene.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsTextureSet.h"

namespace {

constexpr int kRounds = 9;
constexpr double kTargetMs = 200.0;
constexpr const auto& kModels = benchDemoScene::kModels;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void purgeCaches() {
    wsModelCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();
}

// The loaded models' device buffers, as their first draws make them, and the textures still
// queued.
bool finish(wsRenderer& renderer, std::vector<wsModelHandle>& models) {
    renderer.textureQueue.processTextureQueue();
    for (wsModelHandle& model : models) {
        if (!model.isLoaded() || !model->createDeviceBuffers()) return false;
    }
    return true;
}

double loadAtOnce(wsRenderer& renderer) {
    purgeCaches();
    renderer.textureQueue.processTextureQueue();
    const auto start = std::chrono::steady_clock::now();
    std::vector<wsModelHandle> models;
    for (const char* name : kModels) models.emplace_back(elModelResource(name), false);
    if (!finish(renderer, models)) return -1.0;
    return msSince(start);
}

double loadQueued(wsRenderer& renderer, wsFileManager& files) {
    purgeCaches();
    renderer.textureQueue.processTextureQueue();
    const auto start = std::chrono::steady_clock::now();
    std::vector<wsModelHandle> models;
    for (const char* name : kModels) models.emplace_back(elModelResource(name), true);
    auto pending = [&] {
        return std::any_of(models.begin(), models.end(),
                           [](const wsModelHandle& m) { return m->isPending(); });
    };
    while (pending()) {
        files.pumpLoadQueue();
        renderer.textureQueue.processTextureQueue();
        if (files.isLoading()) std::this_thread::yield();
    }
    if (!finish(renderer, models)) return -1.0;
    return msSince(start);
}

}  // namespace

int main() {
    benchDemoScene scene;
    if (!scene.start("scene_bench", "")) return 1;
    wsRenderer& renderer = scene.renderer;
    wsFileManager& files = scene.files;
    uint64_t bytes = 0;
    for (const char* name : kModels) {
        const std::string base = std::string("graphics/") + name;
        for (const std::string& file :
             {base + ".bdae", base + ".anim.bdae", wsModel::texturePackPath(name)}) {
            if (files.fileExists(file.c_str()))
                bytes += static_cast<uint64_t>(files.fileSize(file.c_str()));
        }
    }

    std::vector<double> atOnce, queued;
    for (int round = 0; round < kRounds; ++round) {
        atOnce.push_back(loadAtOnce(renderer));
        queued.push_back(loadQueued(renderer, files));
        if (atOnce.back() < 0 || queued.back() < 0) {
            fprintf(stderr, "scene_bench: a demo model did not load\n");
            return 1;
        }
    }
    scene.finish();

    const double models = static_cast<double>(std::size(kModels));
    const double mib = static_cast<double>(bytes) / 1048576.0;
    const double once = benchMedian(atOnce), through = benchMedian(queued);
    printf("demo level: %.0f models with their texture sets and animations, %.2f MiB of files\n",
           models, mib);
    printf("at once:         %7.2f ms in total, %6.2f ms per model, %7.2f ms per MiB\n", once,
           once / models, once / mib);
    printf("through queue:   %7.2f ms in total, %6.2f ms per model, %7.2f ms per MiB\n", through,
           through / models, through / mib);
    printf("(median of %d rounds; target: under %.0f ms in total) %s\n", kRounds, kTargetMs,
           std::max(once, through) < kTargetMs ? "met" : "missed");
    return 0;
}
