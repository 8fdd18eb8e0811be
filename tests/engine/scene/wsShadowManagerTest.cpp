/*
 * Checks the shadow manager's map pool. Casters are sorted, then rendered: casters sharing a
 * shadow key share one map, key -1 casters each take their own, and groups beyond the pool get no
 * map. At each draw the fake caster logs its name, the device's colour-write mask and the view
 * width, so a test can read which channel and map size a draw used. Further tests cover the map
 * size per quality, across a device reset and through the render command, and the fading of a
 * caster's shadow over collision-mesh receivers by their slope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/wsRenderCommand.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/physics/wsCollisionDevice3d.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "engine/scene/wsShadowManager.h"
#include "engine/scene/wsVisualShadowContext.h"
#include "platform/graphics/pfTexture.h"
#include "tests/engine/scene/sceneFixture.h"
#include "tools/elCollisionModelWriter.h"

namespace {

// A caster that notes every draw into a map: which layer view, with which channel mask.
class FakeCaster : public wsVisualShadowContext {
public:
    FakeCaster(std::vector<std::string>& log, const char* name, int32_t key, bool proxy = false)
        : log_(log), name_(name), proxy_(proxy) {
        // Every record gets the same key for itself and its proxy, and a light direction along +y.
        for (wsShadowRecord& record : shadow) {
            record.shadowKey = key;
            record.proxyShadowKey = key;
            record.lightDirections[0] = elVec3(0, 1, 0);
        }
    }
    bool update(uint32_t, elViewport&, wsDrawList&) override { return false; }
    void draw(uint32_t, wsViewportRenderData&, const wsDrawEntry&) override {}
    bool hasModel() override { return false; }
    bool isShadowProxy() override { return proxy_; }
    void drawShadowCaster(wsViewportRenderData& view, uint32_t) override {
        uint32_t mask = 0;
        // Reading the colour-write mask at draw time shows which channels the manager enabled for
        // this layer, and view.width shows the map size.
        wsRenderer::get()->device->getRenderState(pfRenderState::colorWriteEnable, mask);
        log_.push_back(name_ + ":" + std::to_string(mask) + "@" +
                       std::to_string(static_cast<int>(view.width)));
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool proxy_;
};

struct ShadowTest : SceneFixture {
    void render(std::initializer_list<FakeCaster*> list) {
        vectorfast<wsVisualShadowContext*> casters;
        for (FakeCaster* c : list) casters.push_back(c);
        // The casters are sorted before maps are handed out, in the same order of calls for every
        // test.
        wsShadowManager::sortCasters(casters, 0);
        shadows.renderShadowMaps(casters, 0);
    }
    uint32_t textureSize(size_t map) {
        pfSurfaceDesc desc;
        // The width of level 0 is the map's full size.
        shadows.maps()[map].texture->getLevelDesc(0, desc);
        return desc.width;
    }

    std::vector<std::string> log;
    wsShadowManager shadows;
};

TEST_F(ShadowTest, GroupsBeyondThePoolGetNoMap) {
    shadows.createMaps(4);
    ASSERT_EQ(shadows.maps().size(), 4u);
    FakeCaster a(log, "a", 1), b(log, "b", 1), c(log, "c", 2), d(log, "d", -1), e(log, "e", -1),
        f(log, "f", 5), g(log, "g", 6);
    render({&g, &f, &e, &d, &c, &b, &a});
    // Keys -1 never share, even side by side: groups {d}, {e}, {a, b}, {c}, then f and g left.
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(shadows.currentMap(a), shadows.currentMap(b));
    for (FakeCaster* with : {&a, &c, &d, &e}) EXPECT_GE(shadows.currentMap(*with), 0);
    EXPECT_EQ(shadows.currentMap(f), -1);
    EXPECT_EQ(shadows.currentMap(g), -1);
    EXPECT_NE(shadows.currentMap(d), shadows.currentMap(e));

    // Next pass without f: its old stamp no longer counts, whatever index it holds.
    f.setShadowMapIndex(99);
    render({&a});
    EXPECT_EQ(shadows.currentMap(f), -1);
    EXPECT_EQ(shadows.currentMap(c), -1);
}

TEST_F(ShadowTest, LayersGoToTheirChannelsAndProxiesDrawOnce) {
    shadows.createMaps(2);
    FakeCaster layered(log, "l", 3);
    layered.shadow[0].layerCount = 3;
    layered.shadow[0].groundLayer = 1;
    FakeCaster p1(log, "p1", 4, true), p2(log, "p2", 4, true);
    null.device().record().clear();
    render({&p2, &layered, &p1});
    // The layered caster draws four times, with masks 4, 1, 2 and 8, each a single channel, at the
    // default map size 512. Of the two proxies sharing key 4, only p2 draws, with all four
    // channels (15).
    const std::vector<std::string> expected = {"l:4@512", "l:1@512", "l:2@512", "l:8@512",
                                               "p2:15@512"};
    EXPECT_EQ(log, expected);
    // The proxy's map is cleared to white without alpha, the other to nothing.
    const auto& clears = null.device().record().clears;
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].colour, 0u);
    EXPECT_EQ(clears[1].colour, 0x00FFFFFFu);
    // p1 still counts as holding map 1, the proxy map, though only p2 drew into it.
    EXPECT_EQ(shadows.currentMap(p1), 1);
    EXPECT_EQ(shadows.maps()[1].isProxy, 1);
}

TEST_F(ShadowTest, QualityScalesTheMapsUntilADeviceReset) {
    const struct {
        uint32_t quality, size;
    } cases[] = {{0, 128}, {1, 256}, {2, 512}, {3, 1024}, {4, 2048}, {7, 512}};
    shadows.createMaps(2);
    for (const auto& c : cases) {
        EXPECT_TRUE(shadows.setScale(wsShadowManager::qualityScale(c.quality)));
        EXPECT_EQ(textureSize(0), c.size) << c.quality;
        EXPECT_EQ(textureSize(1), c.size) << c.quality;
    }
    // After the device is lost and reset, the maps are 512 again, though the scale was set to 0.25
    // just before.
    EXPECT_TRUE(shadows.setScale(0.25f));
    shadows.onLostDevice();
    EXPECT_TRUE(shadows.onResetDevice());
    EXPECT_EQ(textureSize(0), 512u);
    // The renderer's shadow-quality command applies the quality.
    wsRenderCommand command;
    command.kind = wsRenderCommandKind::shadowQuality;
    command.word1 = 3;
    // The command acts on the singleton, so one is created with a map and destroyed afterwards.
    wsShadowManager::create();
    wsShadowManager::get()->createMaps(1);
    EXPECT_TRUE(null.renderer.executeCommand(command));
    // Quality 3 through the command sets scale 2.0, the scale that gave 1024 above.
    EXPECT_FLOAT_EQ(wsShadowManager::get()->scale(), 2.0f);
    wsShadowManager::destroy();
    // With no manager the command is not handled and returns false.
    EXPECT_FALSE(null.renderer.executeCommand(command));
}

TEST_F(ShadowTest, ReceiversFadeWithTheirSlope) {
    // A flat floor and a slope whose normal has y 0.7, under a caster at the origin.
    elCollisionModelWriter writer;
    writer.addTriangle(elVec3(-1, 0, -1), elVec3(-1, 0, 1), elVec3(1, 0, -1));
    // The slope triangle's normal is proportional to (drop, 1, 0); drop squared plus 1 is 0.51 /
    // 0.49 + 1 = 1 / 0.49, so its unit y is 0.7.
    const float drop = std::sqrt(1.0f - 0.49f) / 0.7f;
    writer.addTriangle(elVec3(0, 0, 0), elVec3(0, 0, 1), elVec3(1.0f, -drop, 0));
    // The writer's bytes are served as a file so that createTrimesh can load the mesh named
    // ground.
    files.add("graphics/ground.hzc", [&] {
        const std::vector<uint8_t> bytes = writer.write();
        return std::string(bytes.begin(), bytes.end());
    }());
    wsCollisionDevice3d collision;
    elSSP<wsTrimeshPrimitive> ground = collision.createTrimesh(elModelResource("ground"), 1);

    shadows.createMaps(1);
    FakeCaster caster(log, "c", 1);
    caster.shadow[0].opacity = 1.0f;
    caster.shadow[0].casterRadius = 2.0f;
    caster.shadow[0].layerColours[0] = elVec4(0, 0, 0, 0.5f);
    // One entry is pushed to each of the three receiver lists: the mesh, an identity transform and
    // 1.
    caster.shadow[0].receiverPrimitives.push_back(ground);
    caster.shadow[0].receiverTransforms.push_back(elMatrix34());
    caster.shadow[0].receiverIdentity.push_back(1);
    FakeCaster stale(log, "s", 2);
    // stale has index 7 but takes no part in this pass; with it in the list, drawShadows still
    // makes only the two draws checked below.
    stale.setShadowMapIndex(7);
    render({&caster});
    ASSERT_EQ(shadows.currentMap(caster), 0);

    wsViewportRenderData view(false);
    view.aspect = 1.0f;
    view.nearPlane = 0.1f;
    view.farPlane = 100.0f;
    view.fov = 60.0f;
    vectorfast<wsVisualShadowContext*> list;
    list.push_back(&caster);
    list.push_back(&stale);
    null.device().beginScene();
    null.device().record().clear();
    null.renderer.ring.resetCursors();
    shadows.drawShadows(0, list, view);
    null.device().endScene();
    // One layer of two triangles, drawn in the second and third passes.
    ASSERT_EQ(null.device().record().draws.size(), 2u);
    const pfDrawRecord& draw = null.device().record().draws[0];
    ASSERT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.texture0, shadows.maps()[0].texture);
    // Half the layer's alpha on the floor, half again on the slope.
    void* data = nullptr;
    // The six vertices of the first draw's two triangles are copied out of its vertex stream.
    ASSERT_EQ(draw.stream0->lock(draw.minVertex * 24, 6 * 24, &data, 0), pfResults::ok);
    wsImmediateVertex vertices[6];
    std::memcpy(vertices, data, sizeof(vertices));
    draw.stream0->unlock();
    // The floor gets 0.5 x 255 = 127.5, stored as 127; the slope gets 0.25 x 255 = 63.75, stored
    // as 63.
    EXPECT_EQ(vertices[0].colour >> 24, 127u);
    EXPECT_EQ(vertices[3].colour >> 24, 63u);
    // drawShadows leaves the view's near plane as it found it.
    EXPECT_FLOAT_EQ(view.nearPlane, 0.1f);
    collision.clear();
}

}  // namespace
