/*
 * Tests an intrusive reference-counted holder: objects derive from elSSPBase, whose refCount field
 * counts the elSSP holders pointing at them, and the object is deleted when the last holder drops
 * it. The cases cover copying, self-assignment, null holders, reassigning to an object kept alive
 * only by the old one, an object reached through a virtual base and a second interface, and
 * releasing a range of holders. Each object bumps a caller-owned counter in its destructor, so a
 * test can see when deletion happens and that it happens once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/elSSP.h"

namespace {

struct Tracked : elSSPBase {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

// A node that owns its child: the child may be kept alive only through its parent.
struct Node : elSSPBase {
    explicit Node(int* deaths) : deaths(deaths) {}
    ~Node() override { ++*deaths; }
    int* deaths;
    elSSP<Node> child;
};

struct Drawable : virtual elSSPBase {
    virtual int kind() const = 0;
};
struct DeviceCallback {
    virtual void onLost() = 0;
    virtual ~DeviceCallback() = default;
};
struct Context : Drawable, DeviceCallback {
    explicit Context(int* deaths) : deaths(deaths) {}
    ~Context() override { ++*deaths; }
    int kind() const override { return 1; }
    void onLost() override {}
    int* deaths;
};

}  // namespace

TEST(elSSP, CountsHoldersAndDeletesOnLastDrop) {
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    // A new object starts at zero: only holders add to the count.
    EXPECT_EQ(object->refCount, 0);
    {
        elSSP<Tracked> first(object);
        {
            elSSP<Tracked> second = first;
            EXPECT_EQ(object->refCount, 2);
        }
        EXPECT_EQ(object->refCount, 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(elSSP, SelfAssignmentAndNullHolders) {
    int deaths = 0;
    elSSP<Tracked> holder(new Tracked(&deaths));
    // Assigning the pointer the holder already has must not let the count reach zero on the way,
    // or the object would be deleted.
    holder = holder.get();
    holder.assign(holder);
    EXPECT_EQ(holder->refCount, 1);
    EXPECT_EQ(deaths, 0);

    holder = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(holder);
    holder.release();  // releasing an empty holder does nothing
    EXPECT_EQ(deaths, 1);
}

TEST(elSSP, AssigningAChildOwnedByTheOldObjectKeepsTheChild) {
    int deaths = 0;
    elSSP<Node> holder(new Node(&deaths));
    holder->child = new Node(&deaths);
    Node* child = holder->child.get();
    // The child's only reference is inside the parent, so the new reference must be taken before
    // the parent is dropped, or the child would die with it.
    holder = child;  // the parent dies here and drops its reference to the child
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(holder.get(), child);
    EXPECT_EQ(child->refCount, 1);
    holder.release();
    EXPECT_EQ(deaths, 2);
}

TEST(elSSP, VirtualBaseObjectIsDeletedOnceThroughEitherInterface) {
    int deaths = 0;
    auto* context = new Context(&deaths);
    // Both holders count on the one elSSPBase subobject shared through virtual inheritance, so the
    // count is 2, not 1 each.
    elSSP<Drawable> asDrawable(context);
    elSSP<Context> asContext(context);
    EXPECT_EQ(context->refCount, 2);
    asContext.release();
    EXPECT_EQ(deaths, 0);
    asDrawable.release();
    EXPECT_EQ(deaths, 1);
}

TEST(elSSP, ReleaseRangeSkipsNullHoldersAndEmptyRanges) {
    int deaths = 0;
    std::vector<elSSP<Tracked>> holders(4);
    holders[1] = new Tracked(&deaths);
    holders[3] = holders[1];
    // An empty range releases nothing.
    elSSP<Tracked>::releaseRange(holders.data(), holders.data());
    EXPECT_EQ(deaths, 0);
    // Two holders share one object and two are null; the object is deleted once, and every holder
    // ends up empty.
    elSSP<Tracked>::releaseRange(holders.data(), holders.data() + holders.size());
    EXPECT_EQ(deaths, 1);
    for (auto& h : holders) EXPECT_FALSE(h);
}
