#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/files/elResourceFileInstanceBase.h"
#include "engine/files/wsFileManager.h"

namespace {

std::string events;

struct Resource : elResourceFileInstanceBase {
    explicit Resource(char name) : name(name) {}
    void startLoad() override {
        events += std::string("s") + name;
        if (onStart) onStart();
    }
    void updateLoad() override {
        events += std::string("u") + name;
        if (onUpdate) onUpdate();
    }
    char name;
    std::function<void()> onStart, onUpdate;
};

class LoadQueue : public testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // One frame's pump; the events it caused.
    std::string pump() {
        events.clear();
        files.pumpLoadQueue();
        return events;
    }
    wsFileManager files;
};

}  // namespace

TEST_F(LoadQueue, OneStartPerFrameAndTheCurrentStaysUntilItLeaves) {
    Resource a('a'), b('b');
    files.addToLoadQueue(&a);
    files.addToLoadQueue(&b);
    EXPECT_EQ(pump(), "uaubsa");
    EXPECT_EQ(files.getCurrentResource(), &a);
    EXPECT_EQ(pump(), "uaub");
    a.onUpdate = [&] { files.removeFromLoadQueue(&a); };
    // a leaves after the walk; b starts in the same pump, once nothing is current.
    EXPECT_EQ(pump(), "uaubsb");
    EXPECT_EQ(pump(), "ub");
}

TEST_F(LoadQueue, ChangesDuringTheWalkTakeEffectAfterIt) {
    Resource a('a'), b('b'), c('c');
    files.addToLoadQueue(&a);
    a.onUpdate = [&] {
        files.addToLoadQueue(&c);
        files.removeFromLoadQueue(&b);
        a.onUpdate = nullptr;
    };
    files.addToLoadQueue(&b);
    // b is still updated in the walk that removes it; c joins after the walk.
    EXPECT_EQ(pump(), "uaubsa");
    EXPECT_EQ(pump(), "uauc");
    // A resource added and removed before the pump never joins.
    Resource d('d');
    a.onUpdate = [&] {
        files.addToLoadQueue(&d);
        files.removeFromLoadQueue(&d);
    };
    EXPECT_EQ(pump(), "uauc");
    EXPECT_EQ(pump(), "uauc");
}

TEST_F(LoadQueue, DependentLoadsHoldTheQueueAndThePriorityMovesFirst) {
    Resource model('m'), pack('p'), other('o');
    files.addToLoadQueue(&other);
    files.addToLoadQueue(&model);
    files.addToLoadQueue(&pack);
    files.setCurrentResource(&pack);  // started by the model itself
    files.setPriorityResource(&model);
    EXPECT_EQ(pump(), "uoumup");
    EXPECT_EQ(pump(), "umuoup");
    files.removeFromLoadQueue(&pack);
    EXPECT_EQ(files.getCurrentResource(), nullptr);
    EXPECT_EQ(pump(), "umuosm");
}
