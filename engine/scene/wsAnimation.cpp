/*
 * Loads an animation file whole, either at once or through the load queue, and reads its header,
 * channel, node and key records in place. create picks the path; a queued load needs startLoad,
 * then updateLoad until the read ends, and both paths end in parse. parse has check validate every
 * offset and key range before setting the record pointers, then maps channels to nodes of the same
 * name and builds each node's pre- and post-rotations. Any failure goes through reject, which
 * frees the data.
 */
#include "engine/scene/wsAnimation.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/core/elMath.h"
#include "engine/scene/wsAnimationSampling.h"

namespace {

constexpr uint32_t kPathBytes = 256;

// Fails on a formatting error or when the path and its terminator would not fit, so a result of
// length 256 or more is rejected.
bool animationPath(char (&path)[kPathBytes], const char* name) {
    const int32_t length = formatString(path, kPathBytes, "graphics/%s.anim.bdae", name);
    return length >= 0 && static_cast<uint32_t>(length) < kPathBytes;
}

// A name field of the file, which need not be terminated within its size.
bool fieldEquals(const char* field, size_t size, const char* name) {
    // Lengths are compared first, so a field "ArmL" does not match the name "Arm" even though
    // their first three letters agree.
    const size_t length = strnlen(field, size);
    return std::strlen(name) == length && strncasecmp(field, name, length) == 0;
}

bool fieldsEqual(const char* a, size_t aSize, const char* b, size_t bSize) {
    const size_t length = strnlen(a, aSize);
    return strnlen(b, bSize) == length && strncasecmp(a, b, length) == 0;
}

// The floats of one component's keys: times, values and, for Bezier curves, the control points.
uint64_t keyFloats(const wsAnimationChannel& channel, int component) {
    // Example: 10 keys with a stride of 3 take 10 * 4 = 40 floats, and 40 + 4 * 10 * 3 = 160 as
    // Bezier; 64-bit math keeps large counts from wrapping.
    const uint64_t n = channel.keyCounts[component];
    const uint64_t s = static_cast<uint64_t>(componentStride(component));
    uint64_t floats = n * (1 + s);
    if (channel.interpolation[component] == wsAnimationCurve::bezier) floats += 4 * n * s;
    return floats;
}

elQuat axisQuaternion(int axis, float degrees) {
    elQuat q = axisRotation(axis, degrees);
    quatNormalise(q);
    return q;
}

}  // namespace

// An allocation failure returns the empty pointer; a synchronous load hands load's result to
// finishLoad, while an asynchronous one only records whether it waits for startLoad.
elSSP<wsAnimation> wsAnimation::create(const elAnimationResource& name, bool asynchronous) {
    elSSP<wsAnimation> animation(new (std::nothrow) wsAnimation());
    if (!animation) return animation;
    animation->name = name;
    if (asynchronous) {
        animation->waitingForTurn = animation->joinLoadQueue();
    } else {
        animation->finishLoad(animation->load(name.getString()));
    }
    return animation;
}

wsAnimation::~wsAnimation() {
    leaveLoadQueue();
    read_.cancel();
}

bool wsAnimation::load(const char* animationName) {
    char path[kPathBytes];
    if (!animationPath(path, animationName) || !readFileImage(path, data)) return false;
    dataSize = static_cast<int32_t>(data.size());
    return parse();
}

// Clearing waitingForTurn first makes later calls do nothing; dataSize is taken from the file
// before its bytes arrive.
void wsAnimation::startLoad() {
    if (!waitingForTurn) return;
    waitingForTurn = 0;
    char path[kPathBytes];
    if (!animationPath(path, name.getString()) || !read_.start(path)) {
        finishQueuedLoad(false);
        return;
    }
    dataSize = read_.fileSize();
}

void wsAnimation::updateLoad() {
    if (waitingForTurn || !read_.isActive()) return;
    const int32_t result = read_.poll();
    if (result == elReadResult::done) {
        data = std::move(read_.image());
        finishQueuedLoad(parse());
    } else if (result == elReadResult::shortRead || result == elReadResult::cancelled) {
        read_.cancel();
        finishQueuedLoad(false);
    }
}

void wsAnimation::reject() {
    header = nullptr;
    channels = nullptr;
    nodes = nullptr;
    keyData = nullptr;
    channelNode.clear();
    nodeRotations.clear();
    data.release();
}

// Needs header set on data at least a header long, as parse ensures; sums are 64-bit so they
// cannot wrap past the size tests.
bool wsAnimation::check() const {
    const uint64_t size = data.size();
    const wsAnimationHeader& h = *header;
    // Records are read in place, so their offsets keep the file's 4-byte alignment.
    if ((h.nodeOffset | h.channelOffset | h.keyOffset) & 3) return false;
    if (h.keyOffset > size) return false;
    if (uint64_t(h.channelOffset) + uint64_t(h.channelCount) * sizeof(wsAnimationChannel) > size)
        return false;
    // The node table is tested only when it has nodes, as nodeOffset is not read otherwise.
    if (h.nodeCount != 0 &&
        uint64_t(h.nodeOffset) + uint64_t(h.nodeCount) * sizeof(wsAnimationNode) > size)
        return false;
    // Key offsets count floats from keyData, so the room is measured in whole floats: 10 bytes
    // past keyOffset give 2.
    const uint64_t keyFloatsInFile = (size - h.keyOffset) / sizeof(float);
    const auto* channelRecords =
        reinterpret_cast<const wsAnimationChannel*>(data.data() + h.channelOffset);
    for (uint32_t i = 0; i < h.channelCount; ++i) {
        const wsAnimationChannel& channel = channelRecords[i];
        for (int c = 0; c < wsAnimationComponent::count; ++c) {
            // Only animated components are tested; those left out by the mask or a zero count are
            // not read by getLength either.
            if (!isAnimated(channel, c)) continue;
            if (uint64_t(channel.keyOffsets[c]) + keyFloats(channel, c) > keyFloatsInFile)
                return false;
        }
    }
    return true;
}

bool wsAnimation::parse() {
    if (data.size() < sizeof(wsAnimationHeader)) {
        reject();
        return false;
    }
    header = reinterpret_cast<const wsAnimationHeader*>(data.data());
    if (header->magic != wsAnimationHeader::kMagic ||
        header->version != wsAnimationHeader::kVersion || !check()) {
        reject();
        return false;
    }
    channels = reinterpret_cast<const wsAnimationChannel*>(data.data() + header->channelOffset);
    keyData = reinterpret_cast<const float*>(data.data() + header->keyOffset);
    // Clearing before the resize makes every entry -1 even when parse runs on a second file.
    channelNode.clear();
    channelNode.resize(header->channelCount, -1);
    // Without nodes every channel keeps -1, so bindChannel gives empty bindings.
    if (header->nodeCount == 0) return true;

    nodes = reinterpret_cast<const wsAnimationNode*>(data.data() + header->nodeOffset);
    for (uint32_t c = 0; c < header->channelCount; ++c) {
        // The inner loop stops at the first match, so the first node of a name wins.
        for (uint32_t n = 0; n < header->nodeCount && channelNode[c] == -1; ++n) {
            if (fieldsEqual(channels[c].name, sizeof channels[c].name, nodes[n].name,
                            sizeof nodes[n].name))
                channelNode[c] = static_cast<int32_t>(n);
        }
    }
    nodeRotations.resize(header->nodeCount);
    for (uint32_t n = 0; n < header->nodeCount; ++n) {
        const wsAnimationNode& node = nodes[n];
        NodeRotations& rotations = nodeRotations[n];
        // Each flagged rotation is multiplied in front of those before it, in the node's order;
        // entry 2 tests kPreX << 1 and turns about y.
        for (uint8_t entry : node.order) {
            // Entries 1-3 and 7-9 are the pre- and post-rotations about x, y and z.
            if (entry >= 1 && entry <= 3 && (node.flags & (wsAnimationNode::kPreX << (entry - 1))))
                rotations.pre = quatMultiply(axisQuaternion(entry - 1, node.preRotation[entry - 1]),
                                             rotations.pre);
            if (entry >= 7 && entry <= 9 && (node.flags & (wsAnimationNode::kPostX << (entry - 7))))
                rotations.post = quatMultiply(
                    axisQuaternion(entry - 7, node.postRotation[entry - 7]), rotations.post);
        }
    }
    return true;
}

int32_t wsAnimation::findChannel(const char* channelName) const {
    if (!header || channelName == nullptr) return -1;
    for (uint32_t i = 0; i < header->channelCount; ++i) {
        if (fieldEquals(channels[i].name, sizeof channels[i].name, channelName))
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string wsAnimation::channelName(int32_t index) const {
    const char* field = channels[index].name;
    return std::string(field, strnlen(field, sizeof channels[index].name));
}

void wsAnimation::bindChannel(int32_t channel, wsAnimationBinding& binding) const {
    // Only the angles are marked empty; the quaternions keep what the binding held.
    if (channel < 0 || channel >= channelCount() || channelNode[channel] == -1) {
        for (float& angle : binding.angles) angle = wsAnimationBinding::kEmpty;
        return;
    }
    const wsAnimationNode& node = nodes[channelNode[channel]];
    static const elVec3 kAxes[3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    // Entries 4-6 are the rest rotations about the negative x, y and z axes; entry 5 fills slots 2
    // and 3, and unflagged axes keep their former values.
    for (uint8_t entry : node.order) {
        if (entry < 4 || entry > 6) continue;
        const int axis = entry - 4;
        if (!(node.flags & (wsAnimationNode::kRotX << axis))) continue;
        const float degrees = node.rotation[axis];
        elQuat rest;
        quatFromAxisAngle(rest, kAxes[axis], degrees * elMath::kDegreesToRadians);
        binding.quaternions[2 * axis] = binding.quaternions[2 * axis + 1] = rest;
        binding.angles[2 * axis] = binding.angles[2 * axis + 1] = degrees;
    }
}

float wsAnimation::getLength() const {
    float length = 0.0f;
    for (int32_t i = 0; i < channelCount(); ++i) {
        for (int c = 0; c < wsAnimationComponent::count; ++c) {
            if (!isAnimated(channels[i], c)) continue;
            // Keys start with the component's key times, so index count - 1 is the last one.
            const float last = keys(channels[i], c)[channels[i].keyCounts[c] - 1];
            if (last > length) length = last;
        }
    }
    return length;
}
