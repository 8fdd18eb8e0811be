/*
 * Tests the process-wide collision model cache. Acquiring by name shares one model whatever the
 * case of the name, and each slot counts its uses. A model that failed to load stays cached, not
 * loaded, until a purge. purgeCollisionModels removes only slots whose use count has dropped to
 * zero. The two helpers read a slot's use count and model, giving 0 or null when the name has no
 * slot.
 */
#include <gtest/gtest.h>

#include "collisionFixtures.h"
#include "engine/physics/wsCollisionModel.h"
#include "physicsFixtures.h"
#include "tests/support/memoryFileManager.h"

namespace {

int32_t uses(const elModelResource& name) {
    const wsCollisionModelCache::Slot* slot = wsCollisionModelCache::instance().findSlot(name);
    return slot ? slot->useCount : 0;
}

wsCollisionModel* cached(const elModelResource& name) {
    const wsCollisionModelCache::Slot* slot = wsCollisionModelCache::instance().findSlot(name);
    return slot ? slot->instance.get() : nullptr;
}

}  // namespace

TEST(CollisionModelCache, SharesModelsByNameAndKeepsThemUntilAPurgeFindsThemUnused) {
    MemoryFileManager files;
    files.add("graphics/cached/a.hzc", asString(cellRow(1).bytes()));
    wsCollisionModelCache& cache = wsCollisionModelCache::instance();
    const elModelResource a("cached/a");
    const elModelResource missing("cached/missing");

    elSSP<wsCollisionModel> first = cache.acquire(a);
    elSSP<wsCollisionModel> second = cache.acquire(elModelResource("CACHED/A"));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->isLoaded());
    EXPECT_FALSE(first->isPending());
    EXPECT_EQ(uses(a), 2);

    // A failed model stays in its slot and is not read again until purged.
    elSSP<wsCollisionModel> failed = cache.acquire(missing);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->isLoaded());
    EXPECT_FALSE(failed->isPending());
    cache.release(missing);
    failed.release();
    elSSP<wsCollisionModel> again = cache.acquire(missing);
    // Two opens in all, one for each name: the second acquire of the missing model reuses its
    // failed slot.
    EXPECT_EQ(files.opens(), 2);
    cache.release(missing);
    again.release();

    cache.release(a);
    first.release();
    purgeCollisionModels();
    EXPECT_EQ(cached(missing), nullptr);
    // a still has one use, so the purge keeps it while the unused failed model goes.
    EXPECT_EQ(cached(a), second.get());
    cache.release(a);
    EXPECT_EQ(uses(a), 0);
    EXPECT_NE(cached(a), nullptr);
    purgeCollisionModels();
    EXPECT_EQ(cached(a), nullptr);
    // With the slot purged, only this test's pointer still holds the model.
    EXPECT_EQ(second->refCount, 1);
}
