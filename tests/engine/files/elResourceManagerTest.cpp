/*
 * Tests elResourceManager, a singleton per resource type that keeps one shared instance for each
 * name in a slot found from the name's token id. It counts uses and tells the instance of its
 * first use and its last release. It asks an instance to load when it is created, and again on a
 * synchronous request while it is still not loaded. Purging drops instances with no uses, and
 * forceFree empties every slot. elResourceHandle takes and returns one use per live handle across
 * copies, assignments and moves. Because the managers are singletons, their state carries from one
 * test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/elToken.h"
#include "engine/files/elResourceHandle.h"
#include "engine/files/elResourceInstance.h"
#include "engine/files/elResourceManager.h"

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
    // The manager builds instances through this function, so the count shows how many were made.
    static elSSP<CountingResource> create(const elName&) {
        ++g_events.created;
        return elSSP<CountingResource>(new CountingResource());
    }
    ~CountingResource() override { ++g_events.destroyed; }
    void onUsed() override { ++g_events.used; }
    void onUnused() override { ++g_events.unused; }
    void ensureLoaded() override {
        // The first call leaves loaded at zero, which makes the manager's second call visible.
        // From the second call on, the resource counts as loaded.
        if (++g_events.ensured >= 2) loaded = 1;
    }
};

using CountingManager = elResourceManager<CountingResource, elName>;

TEST(elResourceManagerTest, TellsInstancesAboutUseAndKeepsThemUntilPurged) {
    // Reset because the counters and the manager singleton outlive each test.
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
    // A release beyond the acquired count leaves the use count at zero rather than below it.
    EXPECT_EQ(manager.findSlot(name)->useCount, 0);

    // A holder kept after the release keeps the instance alive through a purge.
    manager.purgeUnused();
    EXPECT_EQ(g_events.destroyed, 0);
    first.release();
    second.release();
    // The instance is destroyed only when its last holder lets go, even though the purge had
    // already taken it from the manager.
    EXPECT_EQ(g_events.destroyed, 1);

    EXPECT_TRUE(manager.acquire(name));
    // A second instance is made, since the purge removed the first from its slot.
    EXPECT_EQ(g_events.created, 2);
    manager.release(name);
    // purgeEntry takes a slot index, which for this name is its token id plus one.
    EXPECT_TRUE(manager.purgeEntry(name.getId() + 1));
    EXPECT_EQ(g_events.destroyed, 2);
}

TEST(elResourceManagerTest, SlotsFollowTokenIds) {
    CountingManager& manager = CountingManager::instance();
    const elName late("slot-test-name");
    manager.acquire(late);
    // There are at least id + 2 slots, so the name's slot sits at index id + 1 and index 0 stays
    // reserved.
    EXPECT_GE(manager.slotCount(), static_cast<size_t>(late.getId() + 2));
    EXPECT_EQ(manager.findSlot(late)->name, late);
    EXPECT_FALSE(manager.findSlot(elName())->instance) << "slot 0 never holds a resource";
    // Acquiring the empty name gives an empty holder rather than a resource.
    EXPECT_FALSE(manager.acquire(elName()));
    manager.release(late);
    manager.purgeUnused();
}

}  // namespace

namespace {

// A resource whose kind takes the asynchronous flag: an asynchronous one is left to its load
// queue, which this test plays by hand.
struct QueuedEvents {
    int created = 0;
    int ensured = 0;
    int unused = 0;
    bool lastAsynchronous = false;
};
QueuedEvents g_queued;

class QueuedResource : public elResourceInstance<elName> {
public:
    // The asynchronous flag is recorded so the test can see which kind of request created the
    // instance.
    static elSSP<QueuedResource> create(const elName&, bool asynchronous) {
        ++g_queued.created;
        g_queued.lastAsynchronous = asynchronous;
        return elSSP<QueuedResource>(new QueuedResource());
    }
    void ensureLoaded() override {
        ++g_queued.ensured;
        loaded = 1;
    }
    void onUnused() override { ++g_queued.unused; }
};

using QueuedManager = elResourceManager<QueuedResource, elName>;
using QueuedHandle = elResourceHandle<QueuedResource, elName>;

}  // namespace

TEST(elResourceManagerTest, AsynchronousRequestsLoadNothingAndSynchronousOnesLoadWhatIsMissing) {
    g_queued = QueuedEvents{};
    const elName name("queued-resource");
    {
        // An asynchronous handle creates the instance without loading it. A second asynchronous
        // handle adds a use but still loads nothing.
        QueuedHandle queued(name, true);
        ASSERT_TRUE(queued);
        EXPECT_TRUE(g_queued.lastAsynchronous);
        EXPECT_EQ(g_queued.ensured, 0);
        EXPECT_FALSE(queued.isLoaded());
        QueuedHandle second(name, true);
        EXPECT_EQ(g_queued.ensured, 0);
        // The synchronous handle finds the same instance (created stays 1) and loads it, and every
        // handle then sees it as loaded.
        QueuedHandle waited(name, false);
        EXPECT_EQ(g_queued.created, 1);
        EXPECT_EQ(g_queued.ensured, 1) << "a synchronous request loads what is not loaded";
        EXPECT_TRUE(queued.isLoaded());
        // Three handles hold three uses.
        EXPECT_EQ(QueuedManager::instance().findSlot(name)->useCount, 3);
    }
    EXPECT_EQ(QueuedManager::instance().findSlot(name)->useCount, 0);
    // Leaving the block drops all three uses, and onUnused is told once, at the last release.
    EXPECT_EQ(g_queued.unused, 1);
    QueuedManager::instance().purge();
    // purge removes the unused instance from its slot.
    EXPECT_FALSE(QueuedManager::instance().findSlot(name)->instance);
}

TEST(elResourceManagerTest, HandlesCountOneUseEachThroughCopiesAndAssignments) {
    const elName a("handle-a"), b("handle-b");
    QueuedManager& manager = QueuedManager::instance();
    QueuedHandle first(a, false);
    QueuedHandle copy = first;
    // Copying a handle adds a use to its name.
    EXPECT_EQ(manager.findSlot(a)->useCount, 2);
    QueuedHandle other(b, false);
    // Assignment gives back the use on a and takes one on b.
    copy = other;
    EXPECT_EQ(manager.findSlot(a)->useCount, 1);
    EXPECT_EQ(manager.findSlot(b)->useCount, 2);
    // Self-assignment leaves the count alone.
    copy = copy;
    EXPECT_EQ(manager.findSlot(b)->useCount, 2);
    QueuedHandle moved = std::move(copy);
    EXPECT_FALSE(copy);
    // Moving passes the use along without counting it again and leaves the source empty.
    EXPECT_EQ(manager.findSlot(b)->useCount, 2);
    moved.release();
    other.release();
    EXPECT_EQ(manager.findSlot(b)->useCount, 0);

    // A forced release empties every slot; a handle still held keeps its resource alive and
    // gives its use back to nothing.
    QueuedResource* held = first.get();
    manager.forceFree();
    // forceFree drops the slots themselves, not just their instances.
    EXPECT_EQ(manager.slotCount(), 0u);
    EXPECT_EQ(first.get(), held);
    first.release();
}
