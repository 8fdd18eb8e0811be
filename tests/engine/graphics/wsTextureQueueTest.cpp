/*
 * Tests for the renderer's texture queue. queueTextureCreate takes a record and DDS bytes, returns
 * a ticket and fills the record only when a processTextureQueue() pass runs. The tests cover
 * delays counted in passes, later requests that replace earlier ones, cancelling a range of
 * tickets, and releases whose device object is freed on the next pass. The count of live objects
 * in the null device's managed pool shows whether textures are made or leaked, so most tests end
 * by releasing and processing to return that count to where it started.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/wsTextureQueue.h"
#include "engine/graphics/wsTextureRecord.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tools/elDdsWriter.h"

namespace {

// Builds DDS bytes for a blank square picture, with or without a mip chain.
std::string image(uint32_t side, bool mipmaps = false) {
    return elWriteDds(elPicture(side, side), mipmaps);
}

class TextureQueue : public testing::Test {
protected:
    // The delay defaults to 0, which means the next pass makes the texture.
    uint32_t queue(wsTextureRecord& record, const std::string& dds, uint32_t delay = 0) {
        return renderer().textureQueue.queueTextureCreate(&record, dds.data(),
                                                          static_cast<uint32_t>(dds.size()), delay);
    }
    void process() { renderer().textureQueue.processTextureQueue(); }
    bool done(uint32_t ticket) { return renderer().textureQueue.isTextureRequestDone(ticket); }
    // Live objects in the managed pool; each texture made adds one.
    uint32_t managedObjects() { return null.device().liveObjects(pfPool::managed); }
    wsRenderer& renderer() { return null.renderer; }

    NullRenderer null;
};

}  // namespace

TEST_F(TextureQueue, ATicketIsDoneOnceThePassThatCreatedItHasRun) {
    const std::string dds = image(8);
    wsTextureRecord record;
    // Ticket 0 is never handed out, and it always reports done.
    EXPECT_TRUE(done(0));
    const uint32_t ticket = queue(record, dds);
    EXPECT_NE(ticket, 0u);
    EXPECT_FALSE(done(ticket));
    // Queueing alone never fills the record.
    EXPECT_EQ(record.texture.load(), nullptr);
    process();
    EXPECT_TRUE(done(ticket));
    ASSERT_NE(record.texture.load(), nullptr);
    EXPECT_EQ(record.texture.load()->width(), 8u);
    // Releasing and processing frees the device texture before the fixture goes away.
    renderer().textureQueue.queueTextureRelease(&record);
    process();
}

// A delay of 2 lets two passes go by without making the texture; the third pass makes it.
TEST_F(TextureQueue, ADelayHoldsTheCreationBackForThatManyPasses) {
    const std::string dds = image(4);
    wsTextureRecord record;
    const uint32_t ticket = queue(record, dds, 2);
    process();
    process();
    EXPECT_FALSE(done(ticket));
    EXPECT_EQ(record.texture.load(), nullptr);
    process();
    EXPECT_TRUE(done(ticket));
    EXPECT_NE(record.texture.load(), nullptr);
    renderer().textureQueue.queueTextureRelease(&record);
    process();
}

// The delayed 4-wide request is still waiting when the undelayed 16-wide one arrives for the same
// record. Only the newer request ever produces a texture, so the managed pool grows by exactly
// one.
TEST_F(TextureQueue, ANewRequestForARecordSupersedesItsDelayedOne) {
    const std::string late = image(4), soon = image(16);
    wsTextureRecord record;
    const uint32_t before = managedObjects();
    queue(record, late, 1);
    process();
    queue(record, soon);
    process();
    ASSERT_NE(record.texture.load(), nullptr);
    EXPECT_EQ(record.texture.load()->width(), 16u);
    // These two passes go beyond when the old delay would have run out, to show it never fires.
    process();
    process();
    EXPECT_EQ(record.texture.load()->width(), 16u) << "the superseded request made nothing";
    EXPECT_EQ(managedObjects(), before + 1);
    renderer().textureQueue.queueTextureRelease(&record);
    // The release empties the record right away, but the device object stays alive until the next
    // pass.
    EXPECT_EQ(record.texture.load(), nullptr) << "the record lets go at once";
    process();
    EXPECT_EQ(managedObjects(), before);
}

// processTextureQueue(false) is a pass between frames: it makes the undelayed texture and empties
// hasIncoming(). Only a frame's pass, the one called with no argument, counts down the delay of
// the second request.
TEST_F(TextureQueue, APassBetweenFramesMakesWhatIsDueAndCountsNoDelay) {
    const std::string dds = image(4);
    wsTextureRecord now, later;
    EXPECT_FALSE(renderer().textureQueue.hasIncoming());
    queue(now, dds);
    const uint32_t ticket = queue(later, dds, 1);
    EXPECT_TRUE(renderer().textureQueue.hasIncoming());
    renderer().textureQueue.processTextureQueue(false);
    EXPECT_FALSE(renderer().textureQueue.hasIncoming());
    EXPECT_NE(now.texture.load(), nullptr);
    // The delay waits for one frame's pass, however many passes come between frames; once
    // it has run out, the next pass of either kind makes the texture.
    renderer().textureQueue.processTextureQueue(false);
    EXPECT_FALSE(done(ticket));
    process();
    EXPECT_EQ(later.texture.load(), nullptr);
    renderer().textureQueue.processTextureQueue(false);
    EXPECT_TRUE(done(ticket));
    EXPECT_NE(later.texture.load(), nullptr);
    renderer().textureQueue.queueTextureRelease(&now);
    renderer().textureQueue.queueTextureRelease(&later);
    EXPECT_TRUE(renderer().textureQueue.hasIncoming()) << "releases count as incoming too";
    process();
}

TEST_F(TextureQueue, TwoCreationsForOneRecordInOnePassKeepOnlyTheLaterTexture) {
    const std::string first = image(4), second = image(8);
    wsTextureRecord record;
    const uint32_t before = managedObjects();
    queue(record, first);
    queue(record, second);
    process();
    EXPECT_EQ(record.texture.load()->width(), 8u);
    EXPECT_EQ(managedObjects(), before + 1) << "the first texture was not leaked";
    renderer().textureQueue.queueTextureRelease(&record);
    process();
    EXPECT_EQ(managedObjects(), before);
}

// Odd-numbered requests get a delay of 1, so two passes are needed before every uncancelled
// texture exists. The range tickets[4]..tickets[6] is cancelled inclusive. The two ranges with a 0
// at one end cancel nothing, and cancelled tickets still report done.
TEST_F(TextureQueue, CancellingARangeRemovesExactlyThoseTickets) {
    const std::string dds = image(4);
    wsTextureRecord records[9];
    uint32_t tickets[9];
    for (int i = 0; i < 9; ++i) tickets[i] = queue(records[i], dds, i % 2);
    renderer().textureQueue.cancelTextureRequests(tickets[4], tickets[6]);
    renderer().textureQueue.cancelTextureRequests(0, tickets[8]);
    renderer().textureQueue.cancelTextureRequests(tickets[0], 0);
    process();
    process();
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(done(tickets[i]));
        EXPECT_EQ(records[i].texture.load() != nullptr, i < 4 || i > 6) << "request " << i;
        renderer().textureQueue.queueTextureRelease(&records[i]);
    }
    process();
}

// Level counts follow the pictures' sizes: 16 gives 16, 8, 4, 2, 1 (5 levels) and an 8-wide cube
// gives 8, 4, 2, 1 (4 levels). Without mips each texture has a single level.
TEST_F(TextureQueue, ImagesBecomePlainOrCubeTexturesWithTheirLevels) {
    const elPicture faces[6] = {elPicture(8, 8), elPicture(8, 8), elPicture(8, 8),
                                elPicture(8, 8), elPicture(8, 8), elPicture(8, 8)};
    struct Case {
        const char* what;
        std::string dds;
        pfResourceType type;
        uint32_t levels;
    };
    const Case cases[] = {
        {"no mip count", image(16), pfResourceType::texture, 1},
        {"a mip chain", image(16, true), pfResourceType::texture, 5},
        {"a cube map", elWriteCubeDds(faces, false), pfResourceType::cubeTexture, 1},
        {"a cube map with levels", elWriteCubeDds(faces, true), pfResourceType::cubeTexture, 4},
    };
    for (const Case& c : cases) {
        wsTextureRecord record;
        queue(record, c.dds);
        process();
        pfBaseTexture* texture = record.texture.load();
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->resourceType(), c.type) << c.what;
        EXPECT_EQ(texture->levelCount(), c.levels) << c.what;
        renderer().textureQueue.queueTextureRelease(&record);
        process();
    }
}

// The cases are empty input, two truncations of a valid image and 200 bytes of junk. Each one
// still completes its ticket but leaves no texture.
TEST_F(TextureQueue, ImagesThatCannotBeReadLeaveTheTextureNull) {
    const std::string whole = image(8);
    const std::string cases[] = {"", whole.substr(0, 127), whole.substr(0, 140),
                                 std::string(200, 'x')};
    for (const std::string& dds : cases) {
        wsTextureRecord record;
        const uint32_t ticket = queue(record, dds);
        process();
        EXPECT_TRUE(done(ticket));
        EXPECT_EQ(record.texture.load(), nullptr) << dds.size() << " bytes";
    }
}

// The baseline is taken after the first texture exists. While suspended, the creation is dropped
// but its ticket is done, and the release still frees that texture: before - 1. Suspension is
// lifted at the end so the fixture tears down normally.
TEST_F(TextureQueue, WhileSuspendedCreationsAreDroppedAndReleasesStillHappen) {
    const std::string dds = image(4);
    wsTextureRecord made, dropped;
    queue(made, dds);
    process();
    const uint32_t before = managedObjects();
    renderer().textureQueue.setSuspended(true);
    const uint32_t ticket = queue(dropped, dds);
    renderer().textureQueue.queueTextureRelease(&made);
    process();
    EXPECT_TRUE(done(ticket));
    EXPECT_EQ(dropped.texture.load(), nullptr);
    EXPECT_EQ(managedObjects(), before - 1);
    renderer().textureQueue.setSuspended(false);
}
