/*
 * Drives a device from the null graphics backend through its life: creating resources, binding
 * them, losing and resetting, drawing, and injecting failures through pfGraphicsControl. The
 * device keeps its bound state, read through state(), and a record() of accepted clears and draws,
 * which the tests inspect in place of pixels. A reset succeeds only once the caller holds no
 * default-pool object and no back-buffer reference; it restores default states and rebinds the
 * back buffer and the auto depth surface. Each test must release everything it creates, because
 * TearDown expects the device's own release to drop its count to zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphics.h"

namespace {

// Gives each test a fresh graphics object and a 64x48 device with a d24s8 auto depth-stencil
// surface.
class NullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = pfCreateGraphics(pfGraphicsBackend::null);
        ASSERT_NE(graphics, nullptr);
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 48;
        parameters.backBufferFormat = pfFormat::x8r8g8b8;
        parameters.enableAutoDepthStencil = true;
        parameters.autoDepthStencilFormat = pfFormat::d24s8;
        ASSERT_EQ(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                         pfCreate::hardwareVertexProcessing, parameters, &device),
                  pfResults::ok);
    }
    // The device goes first and must reach zero references, so any object a test leaks fails here.
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->release(), 0u);
        }
        graphics->release();
    }

    pfGraphics* graphics = nullptr;
    pfDevice* device = nullptr;
    // Kept so tests can pass the same settings to reset, or change them first.
    pfPresentParameters parameters;
};

TEST_F(NullDevice, ResetIsRefusedWhileDefaultPoolObjectsLive) {
    pfVertexBuffer* ring = nullptr;
    pfTexture* target = nullptr;
    pfTexture* managed = nullptr;
    // A dynamic default-pool buffer, one of the objects a reset will not outlive.
    ASSERT_EQ(device->createVertexBuffer(4096, pfUsage::dynamic | pfUsage::writeOnly, 0,
                                         pfPool::defaultPool, &ring),
              pfResults::ok);
    ASSERT_EQ(device->createTexture(64, 48, 1, pfUsage::renderTarget, pfFormat::a8r8g8b8,
                                    pfPool::defaultPool, &target),
              pfResults::ok);
    // A level count of 0 asks for the full chain: 8x8, 4x4, 2x2 and 1x1 make four levels.
    ASSERT_EQ(device->createTexture(8, 8, 0, 0, pfFormat::dxt5, pfPool::managed, &managed),
              pfResults::ok);
    EXPECT_EQ(managed->levelCount(), 4u);

    // The live default-pool buffer and render target make the reset fail, and the failed reset
    // leaves the device waiting for one, with present reporting deviceLost.
    EXPECT_EQ(device->reset(parameters), pfResults::invalidCall);
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::deviceNotReset);
    EXPECT_EQ(device->present(), pfResults::deviceLost);
    // Until a reset succeeds nothing is bound, and calls that need a target are refused.
    EXPECT_EQ(device->state().renderTargets[0], nullptr);
    EXPECT_EQ(device->setViewport(pfViewport{0, 0, 8, 8, 0.0f, 1.0f}), pfResults::invalidCall);

    ring->release();
    // Releasing one of the two default-pool objects is not enough.
    EXPECT_EQ(device->reset(parameters), pfResults::invalidCall);
    target->release();
    // Holding the back buffer blocks a reset as well.
    pfSurface* backBuffer = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, &backBuffer), pfResults::ok);
    EXPECT_EQ(device->reset(parameters), pfResults::invalidCall);
    backBuffer->release();

    // With no default-pool object or back buffer held, reset succeeds and present works again.
    EXPECT_EQ(device->reset(parameters), pfResults::ok);
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::ok);
    EXPECT_EQ(device->present(), pfResults::ok);
    // Managed objects survive the reset and stay counted until released.
    EXPECT_EQ(device->liveObjects(pfPool::managed), 1u);
    managed->release();
    EXPECT_EQ(device->liveObjects(pfPool::managed), 0u);
}

TEST_F(NullDevice, BoundObjectsOutliveTheirOwnersUntilUnbound) {
    pfTexture* texture = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, pfUsage::renderTarget, pfFormat::a8r8g8b8,
                                    pfPool::defaultPool, &texture),
              pfResults::ok);
    pfSurface* surface = nullptr;
    ASSERT_EQ(texture->getSurfaceLevel(0, &surface), pfResults::ok);
    // The level holds a reference on the shared count, so texture and level together count 2.
    EXPECT_EQ(texture->ownerReferences(), 2u);  // a level shares its texture's count
    // Binding takes no owner reference, so the two releases below reach 1 and then 0.
    device->setTexture(3, texture);
    device->setRenderTarget(1, surface);
    EXPECT_EQ(surface->release(), 1u);
    EXPECT_EQ(texture->release(), 0u);
    // With no owner references left, the texture stays live only because it is still bound.
    EXPECT_EQ(device->liveObjects(pfPool::defaultPool), 1u);
    EXPECT_EQ(device->state().textures[3], texture);

    device->setTexture(3, nullptr);
    // The level is still render target 1 and keeps its texture alive.
    EXPECT_EQ(device->liveObjects(pfPool::defaultPool), 1u);
    device->setRenderTarget(1, nullptr);
    // Once nothing binds it, the texture is destroyed.
    EXPECT_EQ(device->liveObjects(pfPool::defaultPool), 0u);
}

TEST_F(NullDevice, ResetRestoresDefaultStatesAndTheBackBuffer) {
    pfSurface* target = nullptr;
    ASSERT_EQ(device->createRenderTarget(16, 16, pfFormat::a8r8g8b8, 0, 0, false, &target),
              pfResults::ok);
    device->setRenderState(pfRenderState::cullMode, pfCull::none);
    device->setSamplerState(2, pfSamplerState::addressU, pfAddress::clamp);
    device->setRenderTarget(0, target);
    device->setDepthStencilSurface(nullptr);
    // The target is released while still bound, so only the binding keeps it alive.
    target->release();

    parameters.backBufferWidth = 32;
    parameters.backBufferHeight = 16;
    // The reset succeeds with that released target still bound: the binding is dropped, which is
    // why no default-pool object is left afterwards.
    ASSERT_EQ(device->reset(parameters), pfResults::ok);
    uint32_t value = 0;
    device->getRenderState(pfRenderState::cullMode, value);
    // cullMode goes back to ccw and addressU to wrap, undoing the changes above.
    EXPECT_EQ(value, pfCull::ccw);
    device->getSamplerState(2, pfSamplerState::addressU, value);
    EXPECT_EQ(value, pfAddress::wrap);
    EXPECT_EQ(device->state().renderTargets[0], device->backBuffer());
    // Render target 0 returns to the back buffer and depth-stencil to the auto surface, although
    // it had been set to null.
    EXPECT_EQ(device->state().depthStencil, device->autoDepthSurface());
    EXPECT_EQ(device->backBuffer()->desc().width, 32u);
    pfViewport viewport;
    device->getViewport(viewport);
    // The back buffer takes the new 32x16 size, and the viewport covers all of it.
    EXPECT_EQ(viewport.width, 32u);
    EXPECT_EQ(viewport.height, 16u);
    EXPECT_EQ(device->liveObjects(pfPool::defaultPool), 0u);
}

TEST_F(NullDevice, RenderTargetZeroSetsTheWholeViewportAndClearsStayInTheViewport) {
    pfTexture* texture = nullptr;
    ASSERT_EQ(device->createTexture(16, 8, 1, pfUsage::renderTarget, pfFormat::r32f,
                                    pfPool::defaultPool, &texture),
              pfResults::ok);
    pfSurface* surface = nullptr;
    texture->getSurfaceLevel(0, &surface);
    // 20x20 at (10, 10) fits inside the 64x48 back buffer.
    ASSERT_EQ(device->setViewport(pfViewport{10, 10, 20, 20, 0.0f, 1.0f}), pfResults::ok);
    device->setRenderTarget(0, surface);
    pfViewport viewport;
    // Setting render target 0 replaces that viewport with the whole 16x8 target.
    device->getViewport(viewport);
    EXPECT_EQ(viewport.x, 0u);
    EXPECT_EQ(viewport.width, 16u);
    EXPECT_EQ(viewport.height, 8u);
    // A viewport outside the target is refused.
    EXPECT_EQ(device->setViewport(pfViewport{10, 0, 8, 8, 0.0f, 1.0f}), pfResults::invalidCall);

    // A 4x3 viewport at (2, 1) fits inside 16x8.
    device->setViewport(pfViewport{2, 1, 4, 3, 0.0f, 1.0f});
    // With a count of 0 and no rectangles the clear covers the current viewport, and the record
    // keeps that viewport and the bound target.
    EXPECT_EQ(device->clear(0, nullptr, pfClearFlag::target, 0x00FF0000, 1.0f, 0), pfResults::ok);
    ASSERT_EQ(device->record().clears.size(), 1u);
    EXPECT_EQ(device->record().clears[0].viewport.x, 2u);
    EXPECT_EQ(device->record().clears[0].renderTarget0, surface);
    // Stencil without a stencil format, or depth without a depth surface, is refused.
    device->setDepthStencilSurface(nullptr);
    EXPECT_EQ(device->clear(0, nullptr, pfClearFlag::zBuffer, 0, 1.0f, 0), pfResults::invalidCall);
    // Level first, then texture, each dropping one reference from the shared count.
    surface->release();
    texture->release();
}

TEST_F(NullDevice, InjectedFailuresHitTheirCallsOnly) {
    pfGraphicsControl& control = graphics->control();
    struct Case {
        pfFailPoint point;
        std::function<pfResult()> call;
    };
    // Collects each object a successful create makes, so all can be released at the end.
    std::vector<pfUnknown*> made;
    auto keep = [&](pfUnknown* object) {
        if (object) made.push_back(object);
    };
    // A single float3 position element, closed by pfDeclEnd.
    const pfVertexElement elements[] = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        pfDeclEnd};
    std::vector<Case> cases = {
        {pfFailPoint::createTexture,
         [&] {
             pfTexture* t = nullptr;
             pfResult r =
                 device->createTexture(4, 4, 1, 0, pfFormat::a8r8g8b8, pfPool::managed, &t);
             keep(t);
             return r;
         }},
        {pfFailPoint::createVertexBuffer,
         [&] {
             pfVertexBuffer* b = nullptr;
             pfResult r = device->createVertexBuffer(64, 0, 0, pfPool::managed, &b);
             keep(b);
             return r;
         }},
        {pfFailPoint::createIndexBuffer,
         [&] {
             pfIndexBuffer* b = nullptr;
             pfResult r = device->createIndexBuffer(64, 0, pfFormat::index32, pfPool::managed, &b);
             keep(b);
             return r;
         }},
        {pfFailPoint::createVertexDeclaration,
         [&] {
             pfVertexDeclaration* d = nullptr;
             pfResult r = device->createVertexDeclaration(elements, &d);
             keep(d);
             return r;
         }},
        {pfFailPoint::createQuery,
         [&] {
             pfQuery* q = nullptr;
             pfResult r = device->createQuery(pfQueryType::timestamp, &q);
             keep(q);
             return r;
         }},
    };
    for (Case& c : cases) {
        // With these arguments the first call passes, the second returns the injected error and
        // the third passes again, so each failure point hits only its own call.
        control.failCall(c.point, 1, 1, pfResults::outOfVideoMemory);
        EXPECT_EQ(c.call(), pfResults::ok);
        EXPECT_EQ(c.call(), pfResults::outOfVideoMemory);
        EXPECT_EQ(c.call(), pfResults::ok);
    }
    // Failed calls leave their output null, so only the two passing calls of each of the five
    // cases add an object: 10 in all.
    EXPECT_EQ(made.size(), cases.size() * 2);
    for (pfUnknown* object : made) object->release();

    // A failing lock leaves the buffer unlocked.
    pfVertexBuffer* buffer = nullptr;
    device->createVertexBuffer(64, pfUsage::dynamic, 0, pfPool::defaultPool, &buffer);
    // Given only the point, the next lock fails with outOfVideoMemory.
    control.failCall(pfFailPoint::lock);
    void* data = nullptr;
    EXPECT_EQ(buffer->lock(0, 16, &data, pfLock::discard), pfResults::outOfVideoMemory);
    EXPECT_FALSE(buffer->isLocked());
    // The injected failure is used up, so this lock succeeds and must be unlocked before release.
    EXPECT_EQ(buffer->lock(0, 16, &data, pfLock::discard), pfResults::ok);
    buffer->unlock();
    buffer->release();

    // With 0 calls let through first, the very next createDevice fails with the given result.
    control.failCall(pfFailPoint::createDevice, 0, 1, pfResults::notAvailable);
    pfDevice* second = nullptr;
    EXPECT_EQ(graphics->createDevice(0, pfDeviceType::hal, nullptr,
                                     pfCreate::hardwareVertexProcessing, parameters, &second),
              pfResults::notAvailable);
    // A refused createDevice leaves its output pointer null.
    EXPECT_EQ(second, nullptr);
}

TEST_F(NullDevice, LostDeviceRecoversThroughReset) {
    pfGraphicsControl& control = graphics->control();
    pfIndexBuffer* ring = nullptr;
    device->createIndexBuffer(1024, pfUsage::dynamic, pfFormat::index32, pfPool::defaultPool,
                              &ring);
    // While lost, testCooperativeLevel, present and reset all report deviceLost.
    control.loseDevice();
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::deviceLost);
    EXPECT_EQ(device->present(), pfResults::deviceLost);
    EXPECT_EQ(device->reset(parameters), pfResults::deviceLost);

    // Once reset is allowed the device waits for one, but the live default-pool index buffer still
    // blocks it.
    control.allowReset();
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::deviceNotReset);
    EXPECT_EQ(device->reset(parameters), pfResults::invalidCall);
    ring->release();
    control.failCall(pfFailPoint::reset);
    // An injected reset failure keeps the device waiting; the next attempt succeeds.
    EXPECT_EQ(device->reset(parameters), pfResults::outOfVideoMemory);
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::deviceNotReset);
    EXPECT_EQ(device->reset(parameters), pfResults::ok);
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::ok);
    EXPECT_EQ(device->present(), pfResults::ok);
}

TEST_F(NullDevice, DrawsAreCheckedAndRecorded) {
    // Position (12 bytes) plus colour at offset 12 make a 16-byte vertex, matching the stride
    // given to setStreamSource.
    const pfVertexElement elements[] = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        {0, 12, pfDeclType::color, pfDeclMethod::defaultMethod, pfDeclUsage::color, 0},
        pfDeclEnd};
    pfVertexDeclaration* declaration = nullptr;
    pfVertexBuffer* vertices = nullptr;
    pfIndexBuffer* indices = nullptr;
    ASSERT_EQ(device->createVertexDeclaration(elements, &declaration), pfResults::ok);
    // Four 16-byte vertices and six 16-bit indices, exactly two triangles' worth.
    device->createVertexBuffer(16 * 4, 0, 0, pfPool::managed, &vertices);
    device->createIndexBuffer(6 * 2, 0, pfFormat::index16, pfPool::managed, &indices);
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, vertices, 0, 16);
    device->setIndices(indices);

    EXPECT_EQ(device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0, 0, 4, 0, 2),
              pfResults::invalidCall);  // outside a scene
    device->beginScene();
    EXPECT_EQ(device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0, 0, 4, 0, 2),
              pfResults::ok);
    // Indices past the buffer, or vertices past the stream, are refused.
    EXPECT_EQ(device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 0, 0, 4, 3, 2),
              pfResults::invalidCall);
    // Starting at index 3, two triangles need indices 3 to 8 of six; here a base of 1 with four
    // vertices reaches past the stream's fourth vertex.
    EXPECT_EQ(device->drawIndexedPrimitive(pfPrimitiveType::triangleList, 1, 0, 4, 0, 2),
              pfResults::invalidCall);
    // A two-line strip from vertex 1 uses vertices 1 to 3, inside the four.
    EXPECT_EQ(device->drawPrimitive(pfPrimitiveType::lineStrip, 1, 2), pfResults::ok);
    const float user[3 * 4] = {};
    // One triangle is three 16-byte vertices, the 48 bytes of user.
    EXPECT_EQ(device->drawPrimitiveUP(pfPrimitiveType::triangleList, 1, user, 16), pfResults::ok);
    device->endScene();

    const auto& draws = device->record().draws;
    // Only the three accepted draws are recorded; refused ones leave no entry.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_TRUE(draws[0].indexed);
    // The indexed draw records its two triangles as six vertices.
    EXPECT_EQ(draws[0].vertexCount, 6u);
    EXPECT_EQ(draws[0].stream0, vertices);
    EXPECT_EQ(draws[1].start, 1u);
    EXPECT_EQ(draws[1].vertexCount, 3u);
    EXPECT_TRUE(draws[2].fromUserMemory);
    // A draw from user memory unbinds stream 0 and the indices.
    EXPECT_EQ(device->state().streams[0].buffer, nullptr);
    EXPECT_EQ(device->state().indices, nullptr);

    declaration->release();
    vertices->release();
    indices->release();
}

TEST_F(NullDevice, FullscreenResetsTakeAListedModeAndSetTheAdapterMode) {
    pfPresentParameters fullscreen = parameters;
    fullscreen.windowed = false;
    fullscreen.backBufferWidth = 1280;
    fullscreen.backBufferHeight = 700;  // no such mode
    // No 1280x700 mode is listed, and even this refused reset leaves the device waiting for one.
    EXPECT_EQ(device->reset(fullscreen), pfResults::invalidCall);
    EXPECT_EQ(device->testCooperativeLevel(), pfResults::deviceNotReset);
    fullscreen.backBufferHeight = 720;
    fullscreen.fullScreenRefreshRateInHz = 75;  // listed only for 1024x768
    EXPECT_EQ(device->reset(fullscreen), pfResults::invalidCall);
    fullscreen.fullScreenRefreshRateInHz = 0;
    // A refresh rate of 0 takes the mode's listed rate, which the adapter then reports as 60.
    ASSERT_EQ(device->reset(fullscreen), pfResults::ok);
    pfDisplayMode mode;
    graphics->getAdapterDisplayMode(0, mode);
    EXPECT_EQ(mode.width, 1280u);
    EXPECT_EQ(mode.refreshRate, 60u);
    // Returning to windowed restores the desktop mode, 1024 wide.
    ASSERT_EQ(device->reset(parameters), pfResults::ok);
    graphics->getAdapterDisplayMode(0, mode);
    EXPECT_EQ(mode.width, 1024u);
}

TEST_F(NullDevice, AdapterAnswersFromItsDescription) {
    pfDisplayMode mode;
    ASSERT_EQ(graphics->getAdapterDisplayMode(0, mode), pfResults::ok);
    EXPECT_GT(mode.refreshRate, 0u);
    uint32_t modes = graphics->getAdapterModeCount(0, pfFormat::x8r8g8b8);
    EXPECT_GT(modes, 1u);
    // Mode indices run from 0 to count - 1, so an index equal to the count is refused.
    EXPECT_EQ(graphics->enumAdapterModes(0, pfFormat::x8r8g8b8, modes, mode),
              pfResults::invalidCall);

    const pfFormat desktop = pfFormat::x8r8g8b8;
    struct Case {
        uint32_t usage;
        pfResourceType type;
        pfFormat format;
        bool ok;
    } cases[] = {
        {pfUsage::renderTarget, pfResourceType::texture, pfFormat::l8, true},
        {pfUsage::renderTarget, pfResourceType::texture, pfFormat::a8, false},
        {pfUsage::renderTarget, pfResourceType::texture, pfFormat::r32f, true},
        {pfUsage::renderTarget, pfResourceType::surface, pfFormat::x8r8g8b8, true},
        {pfUsage::depthStencil, pfResourceType::surface, pfFormat::d24s8, true},
        {pfUsage::depthStencil, pfResourceType::surface, pfFormat::d15s1, false},
        {0, pfResourceType::texture, pfFormat::dxt1, true},
        {0, pfResourceType::cubeTexture, pfFormat::a8r8g8b8, true},
    };
    // Each case's ok must match whether checkDeviceFormat returns ok against the x8r8g8b8 desktop.
    for (const Case& c : cases) {
        EXPECT_EQ(graphics->checkDeviceFormat(0, pfDeviceType::hal, desktop, c.usage, c.type,
                                              c.format) == pfResults::ok,
                  c.ok)
            << int(c.format);
    }
    EXPECT_NE(graphics->checkDeviceMultiSampleType(0, pfDeviceType::hal, desktop, true, 4, nullptr),
              pfResults::ok);
    // A scripted adapter: no refresh rate from the system.
    graphics->adapterInfo().desktop.refreshRate = 0;
    graphics->getAdapterDisplayMode(0, mode);
    EXPECT_EQ(mode.refreshRate, 0u);
}

}  // namespace
