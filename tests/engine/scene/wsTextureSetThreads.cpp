// Texture sets loaded through the file manager's loader thread and load queue.
#include <gtest/gtest.h>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/engine/scene/queuedLoading.h"
#include "tests/engine/scene/sceneFixture.h"
#include "tests/support/watchdog.h"

namespace {

// Builds a pack of `textures` flat 4x4 pictures named t0, t1 and so on. A count of 0 gives the
// empty pack used below.
std::string packOf(int textures) {
    elTexturePackWriter writer;
    for (int i = 0; i < textures; ++i)
        writer.addPicture("t" + std::to_string(i), flatPicture(4, 4, 1, 2, 3), false);
    return writer.write();
}

// The tests treat a set made with the second argument true as queued: right after creation they
// expect it to be pending and waiting its turn.
elSSP<wsTextureSet> queued(const char* path) {
    return wsTextureSet::create(elTextureResource(path), true);
}

using QueuedTextureSets = QueuedLoading;

}  // namespace

TEST_F(QueuedTextureSets, ASetIsLoadedOnlyOnceItsLastTextureExistsOneTextureAFrame) {
    Watchdog dog(60);
    mount({{"graphics/a/batchtextures.brres", packOf(3)}});
    // The request differs from the mounted name only in the case of one letter. The test still
    // expects three textures, so the lookup must not depend on case.
    elSSP<wsTextureSet> set = queued("graphics/a/batchTextures.brres");
    EXPECT_TRUE(set->isPending());
    EXPECT_EQ(set->waitingForTurn, 1);
    ASSERT_TRUE(runUntil([&] { return set->textureCount() == 3; }));
    // The file has been read and the three creations queued, one render frame apart.
    auto existing = [&] {
        int count = 0;
        // A texture counts as existing once its record's texture pointer has been set.
        for (wsTextureRecord* record : set->textures) count += record->texture.load() != nullptr;
        return count;
    };
    int made = existing();
    // Creations come one render frame apart, so when the count reaches 3, at most one texture may
    // already exist.
    EXPECT_LE(made, 1);
    int framesToLoad = 0;
    // Each pass renders one frame and checks that at most one new texture appeared. The 100-frame
    // ceiling ends a stuck load before the watchdog has to.
    while (set->loaded == 0) {
        ASSERT_TRUE(set->isPending());
        frame();
        ++framesToLoad;
        const int now = existing();
        EXPECT_LE(now, made + 1) << "at most one texture a render frame";
        EXPECT_TRUE(set->loaded == 0 || now == 3) << "nothing is loaded before it exists";
        made = now;
        ASSERT_LT(framesToLoad, 100);
    }
    // At most one texture exists before the loop and at most one more appears a frame. Reaching
    // three therefore takes at least two frames, for example 1, then 2, then 3.
    EXPECT_GE(framesToLoad, 2);
    EXPECT_FALSE(set->isPending());
    // Once the set is loaded, the file manager must hold no current resource.
    EXPECT_EQ(files.getCurrentResource(), nullptr);
}

TEST_F(QueuedTextureSets, EmptyDamagedAndMissingPacksEndWithoutHoldingTheQueue) {
    Watchdog dog(60);
    std::string damaged = packOf(2);
    // Cutting the last 10 bytes turns a valid two-texture pack into a damaged one.
    damaged.resize(damaged.size() - 10);
    mount({{"graphics/empty/batchtextures.brres", packOf(0)},
           {"graphics/damaged/batchtextures.brres", damaged},
           {"graphics/fine/batchtextures.brres", packOf(1)}});
    elSSP<wsTextureSet> empty = queued("graphics/empty/batchtextures.brres");
    elSSP<wsTextureSet> broken = queued("graphics/damaged/batchtextures.brres");
    elSSP<wsTextureSet> missing = queued("graphics/missing/batchtextures.brres");
    elSSP<wsTextureSet> fine = queued("graphics/fine/batchtextures.brres");
    // The fine set is queued last. Waiting only for it shows that the empty, damaged and missing
    // sets before it released the queue.
    ASSERT_TRUE(runUntil([&] { return !fine->isPending(); }));
    // An empty pack counts as loaded with no textures. Damaged and missing packs end unloaded but
    // no longer pending.
    EXPECT_EQ(empty->loaded, 1);
    EXPECT_EQ(empty->textureCount(), 0);
    EXPECT_EQ(broken->loaded, 0);
    EXPECT_EQ(broken->textureCount(), 0);
    EXPECT_FALSE(broken->isPending());
    EXPECT_EQ(missing->loaded, 0);
    EXPECT_FALSE(missing->isPending());
    EXPECT_EQ(fine->loaded, 1);
}

TEST_F(QueuedTextureSets, ASetDroppedWhileItsFileIsReadLetsGoOfEverything) {
    Watchdog dog(60);
    mount({{"graphics/big/batchtextures.brres", packOf(64)}});
    // Live managed device objects are counted before any set exists, so that leaks show up at the
    // end.
    const uint32_t before = null.device().liveObjects(pfPool::managed);
    // `when` is how many frames run before the set is dropped. Trying 0 to 5 releases it at
    // different stages of reading the 64-texture file.
    for (int when = 0; when < 6; ++when) {
        elSSP<wsTextureSet> set = queued("graphics/big/batchtextures.brres");
        for (int i = 0; i < when; ++i) frame();
        set.release();
        frame();
        EXPECT_EQ(files.getCurrentResource(), nullptr) << "dropped after " << when << " frames";
    }
    // One more frame lets pending cleanup finish before the object counts are compared.
    frame();
    EXPECT_EQ(null.device().liveObjects(pfPool::managed), before);
}
