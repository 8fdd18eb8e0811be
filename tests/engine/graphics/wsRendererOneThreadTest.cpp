// The game and the renderer on one thread, as the headless tests of the game run them: whatever
// would wait for a renderer step takes that step itself.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderCommand.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/support/watchdog.h"

namespace {

// Frame n clears to the grey level n.
elVec4 greyOf(uint32_t n) {
    const float v = static_cast<float>(n) / 255.0f;
    return elVec4(v, v, v, 1.0f);
}

std::vector<uint32_t> drawnGreys(pfDevice& device) {
    std::vector<uint32_t> greys;
    for (const pfClearRecord& clear : device.record().clears) greys.push_back(clear.colour & 0xFF);
    return greys;
}

}  // namespace

TEST(wsRendererOneThread, FramesUnloadsAndCommandsNeverWaitOnTheirOwnThread) {
    Watchdog dog(30);
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsGraphicsDevice device;
    // Nobody draws on another thread: the third frame finds the first still handed over, and
    // its wait draws it, in order, instead of waiting for ever.
    for (uint32_t n = 1; n <= 4; ++n) {
        device.setClearColour(greyOf(n), 0);
        EXPECT_GE(device.present(), 1u);
    }
    EXPECT_EQ(drawnGreys(null.device()), (std::vector<uint32_t>{1, 2}));

    // An unload makes sure no frame holds what it frees: frames 3 and 4 are drawn on the way,
    // again when a second unload follows at once.
    device.unloadTextureSet(elTextureResource("menus/first"));
    device.unloadTextureSet(elTextureResource("menus/second"));
    EXPECT_EQ(drawnGreys(null.device()), (std::vector<uint32_t>{1, 2, 3, 4}));

    // A command drains what is handed over and runs in place.
    device.setClearColour(greyOf(5), 0);
    device.present();
    wsRenderCommand halfRate;
    halfRate.kind = wsRenderCommandKind::postEffectSettings;
    halfRate.word2 = 1;
    halfRate.word3 = 0xFFFFFFFF;
    EXPECT_TRUE(null.renderer.postCommand(halfRate));
    EXPECT_TRUE(null.renderer.halfRate);
    EXPECT_EQ(drawnGreys(null.device()), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(null.renderer.getPacketIndex(), device.getPacketIndex());
    device.shutdown();
    EXPECT_TRUE(null.renderer.isStopped());
}
