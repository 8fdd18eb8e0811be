#pragma once

// Header only: both test executables of this folder use it.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elDdsWriter.h"
#include "tools/elTexturePackWriter.h"

// A picture of one colour, with an optional alpha for every pixel.
inline elPicture flatPicture(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a = 255) {
    elPicture picture(width, height);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = r;
        picture.rgba[i + 1] = g;
        picture.rgba[i + 2] = b;
        picture.rgba[i + 3] = a;
    }
    return picture;
}

// Empties the resource caches, which live for the whole process: a resource that failed to load
// stays cached as failed, and a test must not find another test's resources.
inline void purgeSceneCaches() {
    wsModelCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();
}

// A renderer on the null device (its texture queue and table) and files held in memory: the
// scene resources' immediate loads read from files, their textures go to the queue, and a render
// pass (renderPass) creates them.
struct SceneFixture : testing::Test {
    void SetUp() override {
        purgeSceneCaches();
        ASSERT_TRUE(null.created);
    }
    void TearDown() override { purgeSceneCaches(); }
    void renderPass() { null.renderer.textureQueue.processTextureQueue(); }
    uint32_t managedObjects() { return null.device().liveObjects(pfPool::managed); }

    NullRenderer null;
    MemoryFileManager files;
};
