// Models loaded through the file manager's loader thread, with their texture packs and
// animations as dependent loads.
#include <gtest/gtest.h>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsModel.h"
#include "tests/engine/scene/modelFixtures.h"
#include "tests/engine/scene/queuedLoading.h"
#include "tests/support/loadFailureLog.h"
#include "tests/support/watchdog.h"

namespace {

// After hull and glow, textures - 2 pictures named extraN are added, so shipPack(2) holds two
// textures, shipPack(4) four and shipPack(40) forty.
std::string shipPack(int textures) {
    elTexturePackWriter pack;
    pack.addPicture("hull", flatPicture(4, 4, 1, 1, 1), false);
    pack.addPicture("glow", flatPicture(4, 4, 2, 2, 2), false);
    for (int i = 2; i < textures; ++i)
        pack.addPicture("extra" + std::to_string(i), flatPicture(2, 2, 3, 3, 3), false);
    return pack.write();
}

using QueuedModels = QueuedLoading;

}  // namespace

TEST_F(QueuedModels, AModelArrivesWithItsPackAndAnimationAndIsUsedOnlyWhenAllAreReady) {
    Watchdog dog(60);
    const std::string x = "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
    mount({{"graphics/ships/ship.bdae", writeModel(shipModel())},
           {"graphics/ships/ship.x", x},
           {"graphics/ships/ship.anim.bdae", shipAnimation()},
           {"graphics/ships/textures/batchtextures.brres", shipPack(4)},
           {"graphics/rock.bdae", writeModel(shipModel())}});
    // Passing true queues the load, so right after construction the ship is pending with no
    // meshes.
    wsModelHandle ship(elModelResource("ships/ship"), true);
    wsModelHandle rock(elModelResource("rock"), true);
    ASSERT_TRUE(ship);
    EXPECT_TRUE(ship->isPending());
    EXPECT_EQ(ship->meshCount(), 0u);

    bool rockBeforeShip = false;
    // runUntil runs frames until the predicate holds; every pass checks that rock, asked for after
    // ship, does not finish first, and that ship shows no header before it is loaded.
    ASSERT_TRUE(runUntil([&] {
        if (rock->loaded && !ship->loaded) rockBeforeShip = true;
        // Until the model is loaded nothing of it is there to use.
        if (!ship->loaded) {
            EXPECT_EQ(ship->header, nullptr);
        }
        return !ship->isPending() && !rock->isPending();
    }));
    EXPECT_FALSE(rockBeforeShip) << "the ship's dependent loads held the queue";
    ASSERT_EQ(ship->loaded, 1);
    EXPECT_EQ(ship->isXModel, 0) << "a queued load reads the model file";
    ASSERT_TRUE(ship->texturePack.isLoaded());
    ASSERT_TRUE(ship->animation.isLoaded());
    // Every record in the pack must hold a texture once the model reports loaded.
    for (wsTextureRecord* record : ship->texturePack->textures)
        EXPECT_NE(record->texture.load(), nullptr) << "the pack was loaded with all its textures";
    EXPECT_EQ(ship->materialTexture(1, 0), ship->texturePack->textures[1]);
    EXPECT_EQ(ship->meshes[1].animationNode, 0);
    EXPECT_EQ(rock->loaded, 1);
    // No current resource means the loader thread has nothing left in flight.
    EXPECT_EQ(files.getCurrentResource(), nullptr);
}

TEST_F(QueuedModels, ADamagedOrMissingModelFailsAndLetsGoOfItsDependents) {
    Watchdog dog(60);
    std::string bytes = writeModel(shipModel());
    // Byte 4 set to 36 fails the version check, so the pack and animation next to bad must be let
    // go.
    bytes[4] = 36;
    mount({{"graphics/ships/bad.bdae", bytes},
           {"graphics/ships/bad.anim.bdae", shipAnimation()},
           {"graphics/ships/textures/batchtextures.brres", shipPack(2)}});
    LoadFailureLog log;
    wsModelHandle bad(elModelResource("ships/bad"), true);
    wsModelHandle missing(elModelResource("missing"), true);
    ASSERT_TRUE(runUntil([&] { return !bad->isPending() && !missing->isPending(); }));
    // Each failure is logged once, bad before missing, the order in which the handles were made.
    EXPECT_EQ(log.take(),
              LoadFailureLog::line("graphics/ships/bad.bdae", "not a model file of version 35") +
                  LoadFailureLog::line("graphics/missing.bdae", "missing"));
    EXPECT_EQ(bad->loaded, 0);
    EXPECT_FALSE(bad->texturePack);
    EXPECT_FALSE(bad->animation);
    EXPECT_EQ(missing->loaded, 0);
    // The cache still has a slot for the pack path, but its use count is 0.
    const auto* slot = wsTextureSetCache::instance().findSlot(
        elTextureResource("graphics/ships/textures/batchtextures.brres"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->useCount, 0) << "the failed model holds no use of the pack";
}

TEST_F(QueuedModels, AModelDroppedMidwayLeavesTheQueueFree) {
    Watchdog dog(60);
    mount({{"graphics/ships/ship.bdae", writeModel(shipModel())},
           {"graphics/ships/ship.anim.bdae", shipAnimation()},
           {"graphics/ships/textures/batchtextures.brres", shipPack(40)}});
    // The handle is dropped after 0 to 7 frames, catching the load at different stages; each round
    // waits for the loader to go idle, with the caches purged before and after.
    for (int when = 0; when < 8; ++when) {
        {
            wsModelHandle ship(elModelResource("ships/ship"), true);
            for (int i = 0; i < when; ++i) frame();
        }
        purgeSceneCaches();
        ASSERT_TRUE(runUntil([&] { return files.getCurrentResource() == nullptr; }))
            << "dropped after " << when << " frames";
        purgeSceneCaches();
    }
    // After all the drops, a fresh load of the same name must still complete.
    wsModelHandle last(elModelResource("ships/ship"), true);
    ASSERT_TRUE(runUntil([&] { return !last->isPending(); }));
    EXPECT_EQ(last->loaded, 1);
}
