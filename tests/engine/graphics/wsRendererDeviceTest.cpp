/*
 * Exercises device creation and lifetime on the null graphics backend. A NullRenderer builds a
 * wsRenderer from a command line and an optional change to the adapter info. Each test then checks
 * the present parameters, formats and targets the renderer chose, or the lastError text it left
 * behind. Creation failures are injected through adapter info and the graphics control's fail
 * points before createDevice runs. Later tests drive display commands, fullscreen toggles, refresh
 * measurement and the lost-device callback registry. They count calls in the null device's record
 * to tell which resets and presents happened.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/elClock.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/graphics/wsRenderCommand.h"
#include "tests/engine/graphics/nullRenderer.h"

namespace {

// Reads the description of mip level 0, which holds the size and format the target checks compare
// against.
pfSurfaceDesc descOf(pfTexture* texture) {
    pfSurfaceDesc desc;
    texture->getLevelDesc(0, desc);
    return desc;
}

// Packs display settings into one command: width, height, refresh rate and sample count go in
// word1 to word4, and the fullscreen and FXAA flags go in the first two bytes.
wsRenderCommand displayCommand(uint32_t width, uint32_t height, uint32_t refresh, uint32_t samples,
                               bool fullscreen, bool fxaa) {
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::displaySettings;
    command.word1 = width;
    command.word2 = height;
    command.word3 = refresh;
    command.word4 = samples;
    command.bytes[0] = fullscreen;
    command.bytes[1] = fxaa;
    return command;
}

}  // namespace

TEST(wsRendererDevice, MakesTheDeviceAndItsObjectsAtTheWindowSize) {
    // The "-720" switch asks for a 720-line window, so the checks below expect a windowed 1280 x
    // 720 back buffer with 24-bit depth and 8-bit stencil.
    NullRenderer null("-720");
    ASSERT_TRUE(null.created) << null.renderer.lastError;
    wsRenderer& r = null.renderer;
    EXPECT_EQ(r.presentParameters.backBufferWidth, 1280u);
    EXPECT_EQ(r.presentParameters.backBufferHeight, 720u);
    EXPECT_EQ(r.presentParameters.backBufferFormat, pfFormat::x8r8g8b8);
    EXPECT_TRUE(r.presentParameters.windowed);
    EXPECT_EQ(r.presentParameters.autoDepthStencilFormat, pfFormat::d24s8);
    EXPECT_TRUE(r.stencil);
    EXPECT_EQ(r.argbFormat, pfFormat::a8r8g8b8);
    EXPECT_EQ(r.intensityFormat, pfFormat::l8);
    EXPECT_EQ(r.maxAnisotropy, 16) << "the device's limit replaces the stored setting";
    // With the null adapter's 60 Hz desktop rate the period is 1000 / 60 = 16.667 ms.
    EXPECT_FLOAT_EQ(r.getDisplayPeriod(), 1000.0f / 60.0f);
    // Both colour targets, the depth target and the normal target must be made at the back
    // buffer's size, not at some fixed size.
    for (pfTexture* target : {r.colourTargetTextures[0], r.colourTargetTextures[1],
                              r.depthTargetTexture, r.normalTargetTexture}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(descOf(target).width, 1280u);
        EXPECT_EQ(descOf(target).height, 720u);
    }
    EXPECT_EQ(descOf(r.depthTargetTexture).format, pfFormat::r32f);
    EXPECT_EQ(descOf(r.normalTargetTexture).format, pfFormat::a8r8g8b8);
    // Every declaration slot gets a declaration, and its stride matches what vertexLayoutStride
    // reports for that id.
    for (uint32_t id = 0; id < kVertexDeclarationCount; ++id) {
        EXPECT_NE(r.vertexDeclarations[id], nullptr);
        EXPECT_EQ(r.vertexStrides[id], vertexLayoutStride(id));
    }
    EXPECT_NE(r.blankTexture, nullptr);
    EXPECT_NE(r.timingQueries[1][2], nullptr);
    EXPECT_FALSE(r.displayModes.empty());
}

TEST(wsRendererDevice, SwitchesShapeTheChoices) {
    // The adjustment marks r5g6b5 as a display format so that -16bit can choose it; with 16-bit
    // colour the depth format becomes d16, which carries no stencil.
    NullRenderer sixteen(
        "-16bit", [](pfAdapterInfo& adapter) { adapter.format(pfFormat::r5g6b5).display = true; });
    ASSERT_TRUE(sixteen.created) << sixteen.renderer.lastError;
    EXPECT_EQ(sixteen.renderer.presentParameters.backBufferFormat, pfFormat::r5g6b5);
    EXPECT_EQ(sixteen.renderer.presentParameters.autoDepthStencilFormat, pfFormat::d16);
    EXPECT_FALSE(sixteen.renderer.stencil);

    // Multisampling drops the depth target but keeps the normal target.
    NullRenderer multisampled("-4xaa");
    ASSERT_TRUE(multisampled.created);
    EXPECT_EQ(multisampled.renderer.depthTargetTexture, nullptr) << "no depth target with -4xaa";
    EXPECT_NE(multisampled.renderer.normalTargetTexture, nullptr);
    EXPECT_EQ(multisampled.renderer.presentParameters.multiSampleType, 0u)
        << "a type the formats do not offer falls back to none";

    // Only these three modes are offered and none has 1080 lines, so the widest, 1680 x 1050, is
    // taken; its first listed mode runs at 75 Hz even though a 60 Hz mode follows it.
    NullRenderer wide("-fullscreen -1080", [](pfAdapterInfo& adapter) {
        adapter.modes.clear();
        adapter.modes.push_back({1280, 1024, 60, pfFormat::x8r8g8b8});
        adapter.modes.push_back({1680, 1050, 75, pfFormat::x8r8g8b8});
        adapter.modes.push_back({1680, 1050, 60, pfFormat::x8r8g8b8});
    });
    ASSERT_TRUE(wide.created) << wide.renderer.lastError;
    EXPECT_EQ(wide.renderer.presentParameters.backBufferWidth, 1680u);
    EXPECT_EQ(wide.renderer.presentParameters.backBufferHeight, 1050u);
    EXPECT_FALSE(wide.renderer.presentParameters.windowed);
    EXPECT_EQ(wide.renderer.displayRefreshRate, 75u) << "the first of the widest modes";
    EXPECT_EQ(wide.renderer.getScreenSize(0).width, 1680u);
}

TEST(wsRendererDevice, RequirementsAndTheirMessages) {
    // Each case holds a command line, a change to the adapter's caps, and the lastError expected
    // from the failure, or null when creation must succeed.
    struct Case {
        const char* line;
        std::function<void(pfCaps&)> caps;
        const char* message;  // null: the device is made
        uint32_t behaviour;
    };
    // A pixel program below 2.0, power-of-two-only textures, conditional non-power-of-two
    // textures, square-only textures and a missing scanline cap each refuse the device.
    // -skiprequirements lets the first of these through. A weak vertex program or empty devCaps
    // still makes the device, on software vertex processing.
    const Case cases[] = {
        {"", [](pfCaps& c) { c.pixelProgramVersion = pfProgramVersion(1, 4); },
         "Requires Pixel Shader version 2.0", 0},
        {"-skiprequirements", [](pfCaps& c) { c.pixelProgramVersion = pfProgramVersion(1, 4); },
         nullptr, pfCreate::hardwareVertexProcessing | pfCreate::pureDevice},
        {"", [](pfCaps& c) { c.textureCaps |= pfTextureCaps::pow2; },
         "Requires NP2 texture support!", 0},
        {"",
         [](pfCaps& c) {
             c.textureCaps |= pfTextureCaps::pow2 | pfTextureCaps::nonPow2Conditional;
         },
         "Requires unconditional NP2 texture support!", 0},
        {"", [](pfCaps& c) { c.textureCaps |= pfTextureCaps::squareOnly; },
         "Requires non-square texture support!", 0},
        {"", [](pfCaps& c) { c.caps = 0; }, "D3DCAPS_READ_SCANLINE capability", 0},
        {"", [](pfCaps& c) { c.vertexProgramVersion = pfProgramVersion(1, 1); }, nullptr,
         pfCreate::softwareVertexProcessing},
        {"", [](pfCaps& c) { c.devCaps = 0; }, nullptr, pfCreate::softwareVertexProcessing},
    };
    for (const Case& c : cases) {
        // The caps lambda runs on the adapter info before creation, so only the caps it touches
        // differ from the null defaults.
        NullRenderer null(c.line, [&](pfAdapterInfo& adapter) { c.caps(adapter.caps); });
        if (c.message) {
            EXPECT_FALSE(null.created);
            EXPECT_EQ(null.renderer.lastError, c.message);
            // A refused device also releases the graphics object, leaving lastError as the only
            // trace.
            EXPECT_EQ(null.renderer.d3d, nullptr) << "released after the failure";
        } else {
            ASSERT_TRUE(null.created) << null.renderer.lastError;
        }
    }
}

TEST(wsRendererDevice, EachCreationFailureLeavesItsMessageAndNothingBehind) {
    // arrange breaks the adapter or sets a fail point before creation; message is the expected
    // start of lastError.
    struct Case {
        std::function<void(pfAdapterInfo&, pfGraphicsControl&)> arrange;
        std::string message;
    };
    const Case cases[] = {
        {[](pfAdapterInfo&, pfGraphicsControl& c) { c.failCall(pfFailPoint::createDevice); },
         "CreateDevice() failed. Error: "},
        {[](pfAdapterInfo&, pfGraphicsControl& c) { c.failCall(pfFailPoint::createTexture); },
         "Failed to create colour target texture. Error: "},
        {[](pfAdapterInfo&, pfGraphicsControl& c) { c.failCall(pfFailPoint::createTexture, 2); },
         "Failed to create effect target texture. Error: "},
        {[](pfAdapterInfo&, pfGraphicsControl& c) { c.failCall(pfFailPoint::getSurfaceLevel, 1); },
         "Failed to get colour target surface from texture. Error: "},
        {[](pfAdapterInfo&, pfGraphicsControl& c) {
             c.failCall(pfFailPoint::createVertexDeclaration, 25);
         },
         "CreateVertexDeclaration() failed. Error: "},
        {[](pfAdapterInfo&, pfGraphicsControl& c) { c.failCall(pfFailPoint::createTexture, 4); },
         "D3DXCreateTextureFromFileInMemoryEx(blank) failed Error: "},
        {[](pfAdapterInfo& a, pfGraphicsControl&) { a.modes.clear(); },
         "Failed to find any suitable display modes!"},
        {[](pfAdapterInfo& a, pfGraphicsControl&) {
             // All three intensity+alpha candidates lose render-target support.
             for (pfFormat f : {pfFormat::a8l8, pfFormat::g16r16, pfFormat::a4l4})
                 a.format(f).renderTarget = false;
         },
         "Unable to choose a suitable intensity+alpha format!"},
        {[](pfAdapterInfo& a, pfGraphicsControl&) {
             // Every depth format the renderer tries is refused as a depth-stencil format.
             for (pfFormat f : {pfFormat::d24s8, pfFormat::d24x4s4, pfFormat::d15s1, pfFormat::d32,
                                pfFormat::d24x8, pfFormat::d16})
                 a.format(f).depthStencil = false;
         },
         "Could not find an appropriate depth buffer format"},
    };
    for (const Case& c : cases) {
        // The renderer is built by hand rather than through NullRenderer. This lets the
        // arrangement act on the graphics object before parseCommandLine and createDevice run.
        wsRenderer renderer;
        renderer.backend = pfGraphicsBackend::null;
        renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
        c.arrange(renderer.d3d->adapterInfo(), renderer.d3d->control());
        renderer.parseCommandLine("");
        EXPECT_FALSE(renderer.createDevice());
        // Only the prefix is compared, because an error code follows "Error: ".
        EXPECT_EQ(renderer.lastError.substr(0, c.message.size()), c.message);
        // Whichever step failed, the device, the graphics object, the first colour target and the
        // first vertex declaration are all null again.
        EXPECT_EQ(renderer.device, nullptr);
        EXPECT_EQ(renderer.d3d, nullptr);
        EXPECT_EQ(renderer.colourTargetTextures[0], nullptr);
        EXPECT_EQ(renderer.vertexDeclarations[0], nullptr);
    }
}

TEST(wsRendererDevice, WithoutARefreshRateThePeriodIsTimedOverTenPresents) {
    // A refresh rate of 0 makes the renderer time presents instead of taking the desktop rate.
    NullRenderer null("", [](pfAdapterInfo& adapter) { adapter.desktop.refreshRate = 0; });
    ASSERT_TRUE(null.created);
    uint32_t presents = null.device().record().count(pfDeviceCall::present);
    // Ten presents between the two readings take 166.67 ms.
    class TwoReadings : public wsFrameClock {
    public:
        uint32_t counter() override {
            // The first reading returns 0 and every later one returns 166670 µs in ticks, so
            // 166.67 ms over ten presents gives 16.667 ms per period.
            return readings++ == 0 ? 0u : static_cast<uint32_t>(166670.0 * g_ticksPerMicrosecond);
        }
        int readings = 0;
    } clock;
    null.renderer.pacer().setClock(clock);
    null.renderer.measureRefreshRate();
    // The measurement issues 13 presents in all.
    EXPECT_EQ(null.device().record().count(pfDeviceCall::present), presents + 13);
    EXPECT_NEAR(null.renderer.getDisplayPeriod(), 16.667f, 0.001f);
}

TEST(wsRendererDevice, DisplayChangesResetAndResizeTheTargets) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsRenderer& r = null.renderer;
    uint32_t resets = null.device().record().count(pfDeviceCall::reset);

    // Windowed 1024 x 768 at 60 Hz matches the current settings, so only the FXAA flag changes and
    // the device is not reset.
    wsRenderCommand fxaaOnly = displayCommand(1024, 768, 60, 0, false, true);
    EXPECT_TRUE(r.executeCommand(fxaaOnly));
    EXPECT_TRUE(r.fxaa);
    EXPECT_EQ(null.device().record().count(pfDeviceCall::reset), resets) << "nothing reset";

    // Going fullscreen at 1280 x 720 resets the device once and remakes the targets at the new
    // size.
    wsRenderCommand change = displayCommand(1280, 720, 60, 0, true, false);
    ASSERT_TRUE(r.executeCommand(change));
    EXPECT_EQ(null.device().record().count(pfDeviceCall::reset), resets + 1);
    EXPECT_FALSE(r.presentParameters.windowed);
    EXPECT_EQ(r.presentParameters.fullScreenRefreshRateInHz, 60u);
    EXPECT_TRUE(r.fullscreen);
    EXPECT_EQ(r.getScreenSize(0).width, 1280u);
    EXPECT_EQ(descOf(r.colourTargetTextures[1]).width, 1280u);
    EXPECT_EQ(descOf(r.depthTargetTexture).height, 720u);
    EXPECT_FALSE(r.deviceLost);

    // A mode the adapter does not offer: the reset fails and the old parameters stay.
    wsRenderCommand odd = displayCommand(1111, 777, 60, 0, true, false);
    // The failed reset keeps the old back buffer width but leaves the device lost, with its
    // targets released.
    EXPECT_FALSE(r.executeCommand(odd));
    EXPECT_EQ(r.presentParameters.backBufferWidth, 1280u);
    EXPECT_TRUE(r.deviceLost);
    EXPECT_EQ(r.colourTargetTextures[0], nullptr) << "the device stays lost";

    // "-3ds" gives two screens, and a display command is refused there.
    NullRenderer twoScreens("-3ds");
    EXPECT_FALSE(twoScreens.renderer.executeCommand(change)) << "not with two screens";
}

TEST(wsRendererDevice, ToggleGoesFullscreenAtTheCurrentSizeAndBack) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsRenderer& r = null.renderer;
    r.displayRefreshRate = 70;  // not offered at 1024 x 768: the highest rate there is taken
    ASSERT_TRUE(r.toggleFullscreen());
    EXPECT_TRUE(r.fullscreen);
    EXPECT_FALSE(r.presentParameters.windowed);
    // 75 Hz is the highest rate the null adapter lists at 1024 x 768.
    EXPECT_EQ(r.presentParameters.fullScreenRefreshRateInHz, 75u);
    EXPECT_EQ(r.displayRefreshRate, 75u);
    ASSERT_TRUE(r.toggleFullscreen());
    EXPECT_FALSE(r.fullscreen);
    EXPECT_TRUE(r.presentParameters.windowed);
    // Going back to windowed zeroes the fullscreen refresh rate, and the colour surfaces are
    // fetched again after the reset.
    EXPECT_EQ(r.presentParameters.fullScreenRefreshRateInHz, 0u);
    EXPECT_NE(r.colourTargetSurfaces[0], nullptr);
}

namespace {

// Counts each notification; succeed sets what onResetDevice returns, so a test can make one entry
// fail.
class CountingCallback : public wsLostDeviceCallback {
public:
    void onLostDevice() override { ++lost; }
    bool onResetDevice() override {
        ++resets;
        return succeed;
    }
    int lost = 0;
    int resets = 0;
    bool succeed = true;
};

}  // namespace

TEST(wsRendererDevice, TheRegistryCallsEachEntryInOrderAndStopsAtAFailedReset) {
    NullRenderer null;
    ASSERT_TRUE(null.created);
    wsRenderer& r = null.renderer;
    CountingCallback a, b;
    r.removeLostDeviceCallback(&a);  // never added: nothing happens
    r.addLostDeviceCallback(&a);
    r.addLostDeviceCallback(&b);
    r.addLostDeviceCallback(&a);  // twice: called twice
    // Every registration is notified, so a, registered twice, counts 2.
    r.onLostDevice();
    EXPECT_EQ(a.lost, 2);
    EXPECT_EQ(b.lost, 1);
    EXPECT_TRUE(r.deviceLost);
    // After the lost notification no default-pool object is alive, which a reset of the device
    // requires.
    EXPECT_EQ(null.device().liveObjects(pfPool::defaultPool), 0u);

    b.succeed = false;
    // The first a succeeds and b fails; the second registration of a is never reached, so a.resets
    // stays 1.
    EXPECT_FALSE(r.onResetDevice());
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(b.resets, 1) << "the entry after the failed one is not called";
    EXPECT_TRUE(r.deviceLost);
    EXPECT_EQ(null.device().liveObjects(pfPool::defaultPool), 0u)
        << "a failed reset lets go of what it made again";

    // Each remove takes out one registration: a goes after two removes, and b's second remove
    // finds nothing. The empty registry then lets the reset succeed and clears deviceLost.
    r.removeLostDeviceCallback(&a);
    r.removeLostDeviceCallback(&a);
    r.removeLostDeviceCallback(&b);
    r.removeLostDeviceCallback(&b);
    ASSERT_TRUE(r.onResetDevice());
    EXPECT_FALSE(r.deviceLost);
    EXPECT_EQ(a.resets, 1);
}
