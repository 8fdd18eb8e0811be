/*
 * Builds the demo data into a temporary folder for this process, starts a renderer on the null
 * device and mounts the packs from that folder. start must run first; finish then undoes its work
 * in reverse: the caches are purged, the texture queue is run once more, the files are closed and
 * the folder is removed.
 */
#include "bench/benchDemoScene.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "bench/benchRenderer.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsTextureSet.h"
#include "tools/elDataBuilder.h"

bool benchDemoScene::start(const char* name, const char* commandLine) {
    // The process id in the folder name gives benchmarks that run at the same time separate
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("kestavo-") + name + "-" + std::to_string(getpid()));
    std::string error;
    if (!elBuildDemoData(KESTAVO_DATA_SOURCES, folder_.string(), error)) {
        fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    if (!benchStartNullRenderer(renderer, commandLine, name)) return false;
    renderer.textureQueue.attach(renderer.device);

    const std::filesystem::path previous = std::filesystem::current_path();
    // The packs are mounted with the data folder as the working directory; the previous directory
    // is restored whether or not the mount succeeds.
    std::filesystem::current_path(folder_);
    const bool mounted = files.mountPacks();
    std::filesystem::current_path(previous);
    if (!mounted) fprintf(stderr, "%s: %s\n", name, files.getErrorText().c_str());
    return mounted;
}

void benchDemoScene::finish() {
    wsModelCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();
    renderer.textureQueue.processTextureQueue();
    files.shutdownFiles();
    std::filesystem::remove_all(folder_);
}

// The values are taken by copy, so sorting leaves the caller's order alone. An even count gives
// the upper of the two middle values ({1, 2, 3, 4} gives 3). The set must not be empty.
double benchMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
