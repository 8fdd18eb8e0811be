/*
 * Tests the loading and sampling of animations. Each test fills an animation description, writes
 * it to bytes with elWriteAnimation, stores them in an in-memory file store under
 * graphics/<name>.anim.bdae and loads them with wsAnimation::create. sampleAnimationCurve reads
 * single values, sampleAnimation builds a node pose and sampleAnimationUv builds texture
 * transforms. The damage test edits the written bytes at fixed offsets to check that the loader
 * rejects the whole file when a count, offset or length is out of range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsAnimationSampling.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elAnimationWriter.h"

namespace {

elAnimationKeys keys(int component, uint8_t interpolation, std::vector<float> times,
                     std::vector<float> values) {
    elAnimationKeys k;
    k.component = component;
    k.interpolation = interpolation;
    k.times = std::move(times);
    k.values = std::move(values);
    return k;
}

elAnimationNodeDesc node(const std::string& name, uint32_t flags = 0) {
    elAnimationNodeDesc n;
    n.name = name;
    n.flags = flags;
    return n;
}

// Each test gets a fresh MemoryFileManager as a fixture member, and wsAnimation::create reads its
// files from that store.
struct Animations : testing::Test {
    // Writes the animation under the name and loads it at once.
    elSSP<wsAnimation> load(const elAnimationDesc& desc, const char* name = "test/anim") {
        std::string error;
        const std::string bytes = elWriteAnimation(desc, error);
        // A failed write is only recorded as a failure here, and the empty bytes are still stored
        // and loaded. The later loaded check therefore fails, with the writer's error already
        // shown.
        EXPECT_FALSE(bytes.empty()) << error;
        files.add(std::string("graphics/") + name + ".anim.bdae", bytes);
        return wsAnimation::create(elAnimationResource(name), false);
    }
    // Always samples channel 0. valueIndex and stride pick one value out of a multi-value key:
    // value 1 of a three-value key set is index 1 with stride 3.
    float curve(const wsAnimation& animation, int component, float time, bool loop,
                int valueIndex = 0, int stride = 1) {
        return sampleAnimationCurve(component, animation.channel(0), animation, time, loop,
                                    valueIndex, stride);
    }
    MemoryFileManager files;
};

void expectRows(const elMatrix34& m, const elVec3& x, const elVec3& y, const elVec3& z,
                const char* what) {
    for (int row = 0; row < 3; ++row) {
        const elVec3& want = row == 0 ? x : (row == 1 ? y : z);
        EXPECT_NEAR(m.rows[row].x, want.x, 1e-5f) << what << " row " << row;
        EXPECT_NEAR(m.rows[row].y, want.y, 1e-5f) << what << " row " << row;
        EXPECT_NEAR(m.rows[row].z, want.z, 1e-5f) << what << " row " << row;
    }
}

}  // namespace

TEST_F(Animations, ChannelsBindToTheFirstNodeOfTheirNameIgnoringCase) {
    elAnimationDesc desc;
    desc.nodes = {node("Other"), node("ROOT"), node("root")};
    // "Root" matches both "ROOT" at node 1 and "root" at node 2 without regard to case, and it
    // binds to the first, so its node is 1. "lonely" matches no node, so it binds to -1.
    desc.channels = {{"Root", {keys(12, 1, {0, 1}, {0, 1})}}, {"lonely", {}}};
    elSSP<wsAnimation> animation = load(desc);
    ASSERT_EQ(animation->loaded, 1);
    EXPECT_EQ(animation->channelNode[0], 1);
    EXPECT_EQ(animation->channelNode[1], -1);
    EXPECT_EQ(animation->findChannel("rOoT"), 0);
    EXPECT_EQ(animation->findChannel("missing"), -1);

    // A channel without a node leaves the pose alone.
    elMatrix34 pose = elMatrix34::fromRotationX(1.0f);
    const elMatrix34 before = pose;
    sampleAnimation(1, *animation, 0.5f, true, nullptr, pose);
    sampleAnimation(7, *animation, 0.5f, true, nullptr, pose);
    EXPECT_EQ(pose.rows[1], before.rows[1]);
}

TEST_F(Animations, CurvesInterpolateLinearlySteppedAndLoopOrHold) {
    elAnimationDesc desc;
    desc.nodes = {node("n")};
    desc.channels = {{"n",
                      {keys(12, 1, {0, 1, 2}, {10, 20, 0}), keys(13, 6, {0, 1, 2}, {10, 20, 0}),
                       keys(3, 1, {0.5f}, {7}), keys(14, 1, {}, {}), keys(4, 9, {0, 1}, {3, 4})}}};
    elSSP<wsAnimation> a = load(desc);
    ASSERT_EQ(a->loaded, 1);
    struct Case {
        int component;
        float time;
        bool loop;
        float want;
    };
    // For component 12, time 0.5 lies halfway from 10 to 20 and gives 15. Looping time 5.0 wraps
    // by the length 2 to 1.0 and gives 20. Held, 5.0 gives the last value 0 and -3.0 the first
    // value 10. Interpolation 6 keeps the earlier key's value, so 13 gives 10 at 0.5 and 20 at
    // 1.99. A single key is constant at any time. No keys, interpolation 9, or a component the
    // channel lacks (5) each give 0.
    const Case cases[] = {
        {12, 0.5f, true, 15}, {13, 0.5f, true, 10}, {12, 1.5f, false, 10},  {12, 5.0f, true, 20},
        {12, 1.0f, true, 20}, {12, 5.0f, false, 0}, {12, -3.0f, false, 10}, {13, 1.99f, true, 20},
        {3, 0.0f, true, 7},   {3, 9.0f, false, 7},  {14, 0.5f, true, 0},    {4, 0.5f, true, 0},
        {5, 0.5f, true, 0},
    };
    for (const Case& c : cases) {
        const float got = curve(*a, c.component, c.time, c.loop);
        EXPECT_FLOAT_EQ(got, c.want)
            << "component " << c.component << " at " << c.time << (c.loop ? " looping" : " held");
    }
    EXPECT_FLOAT_EQ(a->getLength(), 2.0f);
}

TEST_F(Animations, BezierCurvesFollowTheirControlPointsAndLoop) {
    elAnimationDesc desc;
    desc.nodes = {node("n")};
    // Value 0 of the three-value component rises linearly (control points on the line);
    // value 1 eases in and out (flat handles); value 2 stays at 5.
    elAnimationKeys v = keys(15, 2, {0, 3}, {0, 10, 5, 30, 40, 5});
    // Control points are (time, value) pairs, one per value of each key. The first six numbers
    // belong to key 0 and the next six to key 1, matching the key-major order of the values.
    v.incoming = {-1, -10, -1, 10, -1, 5, /**/ 2, 20, 2, 40, 2, 5};
    v.outgoing = {1, 10, 1, 10, 1, 5, /**/ 4, 40, 4, 40, 4, 5};
    elAnimationKeys one = keys(0, 2, {0, 2}, {0, 2});
    one.incoming = {0, 0, 4.0f / 3, 2};
    one.outgoing = {2.0f / 3, 0, 0, 0};
    desc.channels = {{"n", {v, one}}};
    elSSP<wsAnimation> a = load(desc);
    ASSERT_EQ(a->loaded, 1);
    // Value 0's handles (1, 10) and (2, 20) lie on the line from (0, 0) to (3, 30), so at 1.5 the
    // curve gives the line's 15.
    EXPECT_NEAR(curve(*a, 15, 1.5f, true, 0, 3), 15.0f, 1e-3f);
    EXPECT_NEAR(curve(*a, 15, 0.0f, true, 1, 3), 10.0f, 1e-4f);
    // Flat handles at 10 and 40 make the curve symmetric, so halfway in time gives halfway in
    // value, 25.
    EXPECT_NEAR(curve(*a, 15, 1.5f, true, 1, 3), 25.0f, 1e-3f) << "symmetric ease";
    EXPECT_LT(curve(*a, 15, 0.3f, true, 1, 3), 11.0f) << "slower at the start than the line's 13";
    EXPECT_NEAR(curve(*a, 15, 2.2f, true, 2, 3), 5.0f, 1e-4f);
    // Each curve wraps on its own last key time. The one-value curve repeats every 2, so 2 + u
    // matches u. The three-value curve repeats every 3, so 6 + u matches u.
    for (float u : {0.1f, 0.7f, 1.3f, 1.9f}) {
        EXPECT_NEAR(curve(*a, 0, 2.0f + u, true), curve(*a, 0, u, true), 1e-4f) << u;
        EXPECT_NEAR(curve(*a, 15, 6.0f + u, true, 1, 3), curve(*a, 15, u, true, 1, 3), 1e-3f);
    }
}

TEST_F(Animations, RotationsSlerpBetweenKeysAboutEachKeyedAxis) {
    elAnimationDesc desc;
    desc.nodes = {node("together"), node("alone")};
    // "together" keys three values per key, from (0, 0, 0) to (0, 90, 0), and "alone" keys one
    // value from 0 to 90. Both must give the same rotation about y.
    desc.channels = {{"together", {keys(11, 1, {0, 1}, {0, 0, 0, 0, 90, 0})}},
                     {"alone", {keys(9, 1, {0, 1}, {0, 90})}}};
    elSSP<wsAnimation> a = load(desc);
    ASSERT_EQ(a->loaded, 1);
    const float c = std::cos(0.785398163f), s = std::sin(0.785398163f);
    for (int32_t channel : {0, 1}) {
        elMatrix34 pose;
        wsAnimationBinding binding;
        // bindChannel fills the binding for this channel. The second sample reuses the binding at
        // the same time and must reproduce the first sample's rows.
        a->bindChannel(channel, binding);
        sampleAnimation(channel, *a, 0.5f, true, &binding, pose);
        expectRows(pose, {c, 0, -s}, {0, 1, 0}, {s, 0, c}, "45 degrees about y");
        sampleAnimation(channel, *a, 0.5f, true, &binding, pose);
        expectRows(pose, {c, 0, -s}, {0, 1, 0}, {s, 0, c}, "again from the binding");
        sampleAnimation(channel, *a, 1.0f, false, nullptr, pose);
        expectRows(pose, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, "90 degrees at the end");
    }
}

TEST_F(Animations, NodesSupplyRestRotationPrePostTranslationAndScale) {
    elAnimationNodeDesc n =
        node("n", wsAnimationNode::kRotZ | wsAnimationNode::kPreX | wsAnimationNode::kScale);
    n.rotation[2] = 90;
    n.preRotation[0] = 90;
    n.translation[0] = 5;
    n.translation[2] = 7;
    n.scale[0] = n.scale[1] = n.scale[2] = 2;
    n.order[0] = 1;  // the pre-rotation first, then the rest rotation
    n.order[1] = 6;
    n.order[2] = 0;
    elAnimationDesc desc;
    desc.nodes = {n};
    desc.channels = {{"n", {keys(13, 1, {0, 1}, {1, 3}), keys(4, 1, {0, 1}, {3, 3})}}};
    elSSP<wsAnimation> a = load(desc);
    ASSERT_EQ(a->loaded, 1);
    elMatrix34 pose;
    sampleAnimation(0, *a, 0.5f, true, nullptr, pose);
    EXPECT_EQ(pose.rows[3], elVec3(5, 2, 7)) << "y keyed, x and z from the node";
    // The pose is the rest rotation combined with the pre-rotation (q x pre): z by 90 turns x to
    // y and y to -x, then x by 90 turns y to z and z to -y. Keyed scale x 3 beats the node's 2.
    expectRows(pose, {0, 0, 3}, {-2, 0, 0}, {0, -2, 0}, "rest and pre-rotation");
}

TEST_F(Animations, TextureAnimationTurnsAboutTheCentreAndShifts) {
    elAnimationDesc desc;
    desc.channels = {{"spin", {keys(2, 1, {0, 1}, {0, 0})}},
                     {"slide", {keys(0, 1, {0, 1}, {0.25f, 0.25f}), keys(1, 1, {0, 1}, {1, 1})}},
                     {"quarter", {keys(2, 1, {0, 1}, {90, 90})}}};
    elSSP<wsAnimation> a = load(desc);
    ASSERT_EQ(a->loaded, 1);
    float matrix[4] = {9, 9, 9, 9}, offset[2] = {9, 9};
    sampleAnimationUv(0, *a, 0.5f, matrix, offset);
    EXPECT_FLOAT_EQ(matrix[0], 1);
    EXPECT_FLOAT_EQ(matrix[1], 0);
    EXPECT_FLOAT_EQ(matrix[3], 1);
    EXPECT_FLOAT_EQ(offset[0], 1);
    EXPECT_FLOAT_EQ(offset[1], 1);
    float untouched[4] = {1, 0, 0, 1};
    // The slide channel keys no angle. Its offset takes the first key value as it is and negates
    // the second, so 0.25 and 1 give (0.25, -1).
    sampleAnimationUv(1, *a, 0.5f, untouched, offset);
    EXPECT_FLOAT_EQ(untouched[0], 1);
    EXPECT_FLOAT_EQ(offset[0], 0.25f);
    EXPECT_FLOAT_EQ(offset[1], -1.0f);
    sampleAnimationUv(2, *a, 0.5f, matrix, offset);
    EXPECT_NEAR(matrix[1], 1.0f, 1e-6f) << "-90 degrees: (cos, -sin) = (0, 1)";
    EXPECT_NEAR(offset[0], 1.0f, 1e-6f);
    EXPECT_NEAR(offset[1], 0.0f, 1e-6f);
}

// Files whose counts, offsets or key ranges reach outside them are rejected whole.
TEST_F(Animations, DamagedFilesAreRejected) {
    elAnimationDesc desc;
    desc.nodes = {node("a"), node("b")};
    desc.channels = {{"a", {keys(12, 1, {0, 1}, {0, 1})}},
                     {"b", {keys(11, 1, {0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2})}}};
    std::string error;
    const std::string good = elWriteAnimation(desc, error);
    // For two nodes and two channels, node records start at 28 and take 148 bytes each. Channel
    // records then start at 324 and take 212 bytes each, and the key area starts at 748.
    const uint32_t channelOffset = 28 + 2 * 148, keyOffset = channelOffset + 2 * 212;
    auto put = [](std::string& b, size_t at, uint32_t value) { std::memcpy(&b[at], &value, 4); };
    struct Case {
        std::string what;
        std::function<void(std::string&)> damage;
    };
    // Header fields sit at bytes 4, 8, 12, 20 and 24. The key cases edit the second channel's
    // record, at channelOffset + 212, for its component 11. They change the four-byte entries of
    // the tables at 68 and 132 and the one-byte entry at 196. Setting that byte to 2, the Bezier
    // interpolation used above, leaves the key set without control points.
    std::vector<Case> cases = {
        {"version 20", [&](std::string& b) { put(b, 4, 20); }},
        {"channels past the end", [&](std::string& b) { put(b, 8, 3); }},
        {"huge node count", [&](std::string& b) { put(b, 12, 0x10000000); }},
        {"misaligned channels", [&](std::string& b) { put(b, 20, channelOffset + 2); }},
        {"key area past the end", [&](std::string& b) { put(b, 24, 0x7FFFFFF0); }},
        {"key offset past the keys",
         [&](std::string& b) { put(b, channelOffset + 212 + 68 + 4 * 11, 100); }},
        {"key count past the keys",
         [&](std::string& b) { put(b, channelOffset + 212 + 132 + 4 * 11, 0x40000000); }},
        {"a Bezier curve without its control points",
         [&](std::string& b) { b[channelOffset + 212 + 196 + 11] = 2; }},
    };
    // Cuts at 0 and 27 leave less than the 28-byte header, and 28 leaves only the header. The next
    // two cuts end where the channel records and the key area begin, and the last drops the final
    // four bytes.
    for (size_t end : {size_t(0), size_t(27), size_t(28), size_t(channelOffset), size_t(keyOffset),
                       good.size() - 4}) {
        cases.push_back(
            {"cut at " + std::to_string(end), [end](std::string& b) { b.resize(end); }});
    }
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        files.add("graphics/bad.anim.bdae", bytes);
        elSSP<wsAnimation> a = wsAnimation::create(elAnimationResource("bad"), false);
        // Each damaged copy starts from the good bytes. A rejected file must end with loaded 0,
        // not pending, no channels and no data, so nothing partial is kept.
        EXPECT_EQ(a->loaded, 0) << c.what;
        EXPECT_FALSE(a->isPending()) << c.what;
        EXPECT_EQ(a->findChannel("a"), -1) << c.what;
        EXPECT_EQ(a->data.size(), 0u) << c.what;
    }
    // Names that fill their whole field are compared within it.
    elAnimationDesc full;
    // The memsets overwrite the byte just after each name, so the names run to the end of their
    // fields. The channel name is then read as exactly 64 bytes.
    full.nodes = {node(std::string(67, 'n'))};
    full.channels = {{std::string(63, 'c'), {}}};
    std::string bytes = elWriteAnimation(full, error);
    std::memset(&bytes[28 + 67], 'n', 1);
    std::memset(&bytes[28 + 148 + 63], 'c', 1);
    files.add("graphics/full.anim.bdae", bytes);
    elSSP<wsAnimation> a = wsAnimation::create(elAnimationResource("full"), false);
    ASSERT_EQ(a->loaded, 1);
    EXPECT_EQ(a->findChannel(std::string(64, 'c').c_str()), 0);
    EXPECT_EQ(a->channelName(0).size(), 64u);
    EXPECT_EQ(a->channelNode[0], -1);
}
