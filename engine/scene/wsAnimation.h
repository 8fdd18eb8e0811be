#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elQuat.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"
#include "engine/files/elFileImage.h"
#include "engine/files/elResourceFileInstance.h"
#include "engine/files/elResourceHandle.h"
#include "engine/files/wsQueuedFileRead.h"
#include "engine/scene/wsAnimationFormat.h"

// The cached axis quaternions of one node between samplings: x, y and z, each at the earlier and
// the later key, and the angles (degrees) they were made from; -999 marks an empty slot.
struct wsAnimationBinding {
    static constexpr float kEmpty = -999.0f;
    elQuat quaternions[6];
    float angles[6] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
};

// An animation resource: the file "graphics/<name>.anim.bdae" read whole and used in place. Its
// channels animate the components of nodes (meshes of a model, or materials for texture
// animation), tied by name. Loads at once or through the load queue. Game thread only.
//
// What models and the skeletal blender call the animation node of a mesh or a material is the
// index of the channel of its name here (findChannel): channels and nodes are bound one to one.
class wsAnimation : public elResourceFileInstance<elAnimationResource> {
public:
    struct NodeRotations {
        elQuat pre;
        elQuat post;
    };

    // The animation cache's factory: an asynchronous animation waits for its turn in the load
    // queue, any other loads at once.
    static elSSP<wsAnimation> create(const elAnimationResource& name, bool asynchronous);

    ~wsAnimation() override;

    bool load(const char* name) override;
    void startLoad() override;
    void updateLoad() override;
    // Checks the file held in data and binds the channels to their nodes. Any count, offset or
    // key range outside the file rejects it; the data is then freed.
    bool parse();

    // The first channel whose name equals name ignoring case; -1 when none or not loaded.
    int32_t findChannel(const char* name) const;
    // Fills binding with the rest rotations of the channel's node (empty for a channel without
    // a node).
    void bindChannel(int32_t channel, wsAnimationBinding& binding) const;
    // Seconds: the last key time of the longest keyed component; 0 without keys.
    float getLength() const;

    int32_t channelCount() const { return header ? static_cast<int32_t>(header->channelCount) : 0; }
    const wsAnimationChannel& channel(int32_t index) const { return channels[index]; }
    std::string channelName(int32_t index) const;
    // A component is animated when its mask bit is set and it has keys.
    static bool isAnimated(const wsAnimationChannel& channel, int component) {
        return (channel.mask >> component & 1) && channel.keyCounts[component] > 0;
    }
    const float* keys(const wsAnimationChannel& channel, int component) const {
        return keyData + channel.keyOffsets[component];
    }

    elFileImage data;
    const wsAnimationHeader* header = nullptr;
    const wsAnimationChannel* channels = nullptr;
    const wsAnimationNode* nodes = nullptr;
    const float* keyData = nullptr;
    // For each channel the index of the node of the same name, or -1.
    vectorfast<int32_t> channelNode;
    vectorfast<NodeRotations> nodeRotations;
    uint8_t waitingForTurn = 0;

private:
    wsAnimation() = default;
    bool check() const;
    void reject();

    wsQueuedFileRead read_;
};

// The animation cache and its handles (one use of a cached animation each).
using wsAnimationCache = elResourceManager<wsAnimation, elAnimationResource>;
using wsAnimationHandle = elResourceHandle<wsAnimation, elAnimationResource>;
