#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/files/wsFileManager.h"
#include "tests/engine/files/packFixture.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/engine/scene/sceneFixture.h"

// Queued loading as the game runs it: a data pack mounted by the real file manager, whose loader
// thread reads the files, the load queue pumped once a frame, and a render pass (the renderer's
// texture queue) after each frame.
struct QueuedLoading : testing::Test {
    void SetUp() override {
        purgeSceneCaches();
        ASSERT_TRUE(null.created);
    }
    void TearDown() override { purgeSceneCaches(); }
    void mount(const std::vector<PackFile>& packFiles) {
        data.writePack(0, packFiles);
        ASSERT_TRUE(files.mountPacks()) << files.getErrorText();
    }
    // One game frame: the load queue, then the render thread's pass over the texture queue.
    void frame() {
        files.pumpLoadQueue();
        null.renderer.textureQueue.processTextureQueue();
        ++frames;
    }
    // Frames until done() holds; false after a generous number of them (the loader thread may
    // lag behind on a loaded machine, so frames wait a little while it works).
    bool runUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (files.isLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return done();
    }

    NullRenderer null;
    DataFolder data;
    wsFileManager files;
    int frames = 0;
};
