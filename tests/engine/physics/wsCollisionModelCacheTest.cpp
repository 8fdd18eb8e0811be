#include <gtest/gtest.h>

#include "collisionFixtures.h"
#include "engine/physics/wsCollisionModelCache.h"
#include "memoryFileManager.h"

TEST(CollisionModelCache, SharesModelsByNameAndKeepsThemUntilAPurgeFindsThemUnused) {
    MemoryFileManager files;
    files.add("graphics/cached/a.hzc", cellRow(1).bytes());
    wsCollisionModelCache& cache = wsCollisionModelCache::instance();
    const elModelResource a("cached/a");
    const elModelResource missing("cached/missing");

    elSSP<wsCollisionModel> first = cache.acquire(a);
    elSSP<wsCollisionModel> second = cache.acquire(elModelResource("CACHED/A"));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->isLoaded());
    EXPECT_FALSE(first->isPending());
    EXPECT_EQ(cache.useCount(a), 2);

    elSSP<wsCollisionModel> failed = cache.acquire(missing);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->isLoaded());
    cache.release(failed);
    EXPECT_FALSE(failed);
    // A failed model stays in its slot and is not loaded again until purged.
    elSSP<wsCollisionModel> again = cache.acquire(missing);
    EXPECT_EQ(files.opens(), 2);
    cache.release(again);

    cache.release(first);
    cache.purge();
    EXPECT_EQ(cache.cached(missing), nullptr);
    EXPECT_EQ(cache.cached(a), second.get());
    cache.release(second);
    EXPECT_EQ(cache.useCount(a), 0);
    EXPECT_NE(cache.cached(a), nullptr);
    cache.purge();
    EXPECT_EQ(cache.cached(a), nullptr);
}
