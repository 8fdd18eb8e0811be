#include "engine/files/elResourceManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/elToken.h"
#include "engine/files/elResourceInstance.h"

namespace {

// A resource that records what the manager tells it. It loads on its second ensureLoaded.
struct Events {
    int created = 0;
    int used = 0;
    int unused = 0;
    int ensured = 0;
    int destroyed = 0;
};
Events g_events;

class CountingResource : public elResourceInstance<elName> {
public:
    static elSSP<CountingResource> create(const elName&) {
        ++g_events.created;
        return elSSP<CountingResource>(new CountingResource());
    }
    ~CountingResource() override { ++g_events.destroyed; }
    void onUsed() override { ++g_events.used; }
    void onUnused() override { ++g_events.unused; }
    void ensureLoaded() override {
        if (++g_events.ensured >= 2) loaded = 1;
    }
};

using CountingManager = elResourceManager<CountingResource, elName>;

TEST(elResourceManagerTest, TellsInstancesAboutUseAndKeepsThemUntilPurged) {
    g_events = Events{};
    CountingManager& manager = CountingManager::instance();
    const elName name("counted");
    elSSP<CountingResource> first = manager.acquire(name);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, name);
    // Created, loaded once on creation and once more because it was still not loaded.
    EXPECT_EQ(g_events.created, 1);
    EXPECT_EQ(g_events.ensured, 2);
    EXPECT_EQ(g_events.used, 1);

    elSSP<CountingResource> second = manager.acquire(name);
    EXPECT_EQ(g_events.used, 1) << "only the first use is told";
    EXPECT_EQ(g_events.ensured, 2) << "a loaded instance is not loaded again";
    manager.release(name);
    EXPECT_EQ(g_events.unused, 0);
    manager.release(name);
    EXPECT_EQ(g_events.unused, 1);
    manager.release(name);  // one more than acquired: ignored
    EXPECT_EQ(manager.findSlot(name)->useCount, 0);

    // A holder kept after the release keeps the instance alive through a purge.
    manager.purgeUnused();
    EXPECT_EQ(g_events.destroyed, 0);
    first.release();
    second.release();
    EXPECT_EQ(g_events.destroyed, 1);

    EXPECT_TRUE(manager.acquire(name));
    EXPECT_EQ(g_events.created, 2);
    manager.release(name);
    EXPECT_TRUE(manager.purgeEntry(name.getId() + 1));
    EXPECT_EQ(g_events.destroyed, 2);
}

TEST(elResourceManagerTest, SlotsFollowTokenIds) {
    CountingManager& manager = CountingManager::instance();
    const elName late("slot-test-name");
    manager.acquire(late);
    EXPECT_GE(manager.slotCount(), static_cast<size_t>(late.getId() + 2));
    EXPECT_EQ(manager.findSlot(late)->name, late);
    EXPECT_FALSE(manager.findSlot(elName())->instance) << "slot 0 never holds a resource";
    EXPECT_FALSE(manager.acquire(elName()));
    manager.release(late);
    manager.purgeUnused();
}

}  // namespace
