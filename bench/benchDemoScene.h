#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/wsFileManager.h"
#include "engine/graphics/wsRenderer.h"

// The demo data built into a temporary folder and mounted, with a renderer on the null device
// whose texture queue is attached: what the scene benchmarks load and draw.
class benchDemoScene {
public:
    static constexpr const char* kModels[] = {"sphere/sphere", "ring/ring", "ship/ship",
                                              "be/spacestation/spacestation", "asteroid/asteroid"};

    // Builds and mounts the data and starts the renderer; on failure prints why after the
    // benchmark's name and returns false.
    bool start(const char* name, const char* commandLine);
    // Drops the loaded resources and their queued textures, closes the packs and removes the
    // folder.
    void finish();

    wsRenderer renderer;
    wsFileManager files;

private:
    std::filesystem::path folder_;
};

// The middle of a set of timings.
double benchMedian(std::vector<double> values);
