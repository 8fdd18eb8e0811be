#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/graphics/wsLostDeviceCallback.h"
#include "engine/scene/wsTextureSet.h"

struct wsRenderFrame;
struct wsTextureRecord;
struct wsTyreTrackInput;
struct wsViewportRenderData;

// The trails wheels leave on the ground: ribbons of quads laid along each wheel's reported
// contact points, kept in a fixed ring of segments (the oldest is overwritten once the ring is
// full) and drawn in one call per viewport that asks for tyre tracks. A straight, evenly
// coloured stretch stays one segment that is stretched frame by frame. Idle until a level
// set-up gives it a track count. Window thread only (renderer steps and commands).
class wsTyreTrackManager : public wsLostDeviceCallback {
public:
    static constexpr uint32_t kSegmentsPerTrack = 1024;
    static constexpr uint32_t kMaxSegments = 16384;
    static constexpr float kMinimumMovement = 0.01f;
    static constexpr float kStraightCosine = 0.9998f;
    static constexpr float kLift = 0.015f;
    static constexpr uint32_t kDecalShader = 122;

    struct Track {
        elVec3 normal;
        elVec3 position;
        elVec3 direction;
        uint32_t colour = 0;
        int32_t segment = -1;
        uint8_t active = 0;
    };
    // Corners: 0 start on the - side, 1 start +, 2 end +, 3 end -.
    struct Segment {
        elVec3 corners[4];
        elVec2 uv[4];
        uint32_t startColour = 0;
        uint32_t endColour = 0;
    };

    // The one manager (renderer start-up): made when absent; destroy deletes it.
    static void create();
    static void destroy();
    static wsTyreTrackManager* get() { return s_manager; }

    wsTyreTrackManager();
    ~wsTyreTrackManager() override;
    wsTyreTrackManager(const wsTyreTrackManager&) = delete;
    wsTyreTrackManager& operator=(const wsTyreTrackManager&) = delete;

    // Level set-up: the texture pack, the ring and count empty tracks; nothing for count <= 0.
    void init(int32_t count);
    // Level release: the ring, the texture and every segment go.
    void release();
    // Once a frame before the viewports: the packet's inputs in order, then this frame's quads.
    void buildGeometry(const wsRenderFrame& packet);
    // Every segment, in one draw, in a viewport that asks for tyre tracks.
    void render(wsViewportRenderData& view);

    void onLostDevice() override;
    bool onResetDevice() override;

    // The segment ring's slot for the next segment, reusing the oldest when the ring is full.
    uint32_t allocSegment();
    // One input; buildGeometry runs these before it writes the quads.
    void addInput(const wsTyreTrackInput& input);

    uint32_t segmentsInUse() const { return segmentsInUse_; }
    uint32_t nextSegment() const { return nextSegment_; }
    uint32_t ringSize() const { return static_cast<uint32_t>(segments_.size()); }
    const Segment& segment(uint32_t slot) const { return segments_[slot]; }
    const Track& track(uint32_t index) const { return tracks_[index]; }
    const wsDynamicGeometry& frameGeometry() const { return frame_; }
    wsTextureRecord* texture() const { return texture_; }

private:
    // The geometry ring for the current ring size; false when the device cannot make it.
    bool createRing();
    void extend(Segment& segment, const wsTyreTrackInput& input, const elVec3& direction,
                float length);

    static inline wsTyreTrackManager* s_manager = nullptr;

    vectorfast<Track> tracks_;
    vectorfast<Segment> segments_;
    uint32_t nextSegment_ = 0;
    uint32_t segmentsInUse_ = 0;
    wsDynamicGeometryRing ring_;
    wsDynamicGeometry frame_;
    wsTextureSetHandle textureSet_;
    wsTextureRecord* texture_ = nullptr;
};
