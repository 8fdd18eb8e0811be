#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual3d.h"
#include "game/core/gaLevelServices.h"

// The level's animated 3D effects. Each of the 21 effect kinds has a fixed pool of model
// instances made once per back-end load; a spawn takes the lowest free instance (or shows
// nothing when none is free), and an effect plays its model's animation once or in a loop,
// fades, grows, follows an anchor and turns, until it ends and its instance goes back to the
// pool. No visual is made or freed during play. Game thread only.
class gaLevelEffects : public gaVisualEffectManager {
public:
    static constexpr int32_t kKindCount = 21;
    static constexpr int32_t kMaxInstances = 128;
    static constexpr int32_t kFlameFirst = 8;
    static constexpr int32_t kFlameLast = 12;

    // The model and pool size of a kind.
    struct KindInfo {
        const char* model;
        int32_t instances;
    };
    static const KindInfo kKinds[kKindCount];

    // Flags the model's billboard nodes (names holding "bb_") and turns them to face the main
    // view's camera every frame, keeping their scale and position.
    class gaVisualEffectNodeCallback : public elVisual3d::nodeCallback {
    public:
        void updateNodes(int32_t first, elMatrix34* matrices, uint8_t* alphas,
                         uint32_t count) override;
        void bindNodes(const char* const* names, const int32_t* indices, const elMatrix34* locals,
                       int32_t last) override;

        // The pool's model, whose mesh count bounds the node lists.
        const elModelResource* model = nullptr;
        std::vector<uint8_t> billboard;
    };

    // One playing effect.
    struct gaVisualEffectRecord {
        elSSP<elVisual3d> instance;
        gaEffectAnchor* follow = nullptr;
        gaEffectAnchor* const* targetLink = nullptr;
        elVec3 offset;
        // The anchor's z, x and y axes, captured once by follow modes 4 to 6.
        elVec3 storedAxes[3];
        elVec3 direction{1.0f, 0.0f, 0.0f};
        float time = 0.0f;
        float fadeTime = 0.0f;
        float duration = 0.0f;
        float fadeRate = 0.0f;
        float growthRate = 0.0f;
        bool loop = false;
        bool snapDirection = false;
        bool axesStored = false;
        bool flame = false;
        int32_t fadeMode = 0;
        int32_t kind = 0;
        int32_t followMode = 0;
        int32_t scaleMode = 0;
        int32_t instanceIndex = 0;
    };

    gaLevelEffects();
    ~gaLevelEffects() override;
    gaLevelEffects(const gaLevelEffects&) = delete;
    gaLevelEffects& operator=(const gaLevelEffects&) = delete;

    // gaVisualEffectManager
    void update() override;
    void stopAll() override;
    elSSP<elVisual3d> spawn(const gaEffectSpawn& request) override;
    void stop(int32_t kind, bool all) override;
    bool isKindActive(int32_t kind) const override;
    void forget(const gaEffectAnchor* anchor) override;

    const std::vector<gaVisualEffectRecord>& getActive() const { return active_; }
    int32_t getPoolSize(int32_t kind) const { return pools_[kind].count; }
    elVisual3d* getInstance(int32_t kind, int32_t index) const;
    bool isInstanceUsed(int32_t kind, int32_t index) const;

    // Turns v toward d by at most maxAngle radians in the plane of the two, keeping v's length;
    // true when v reached d's direction.
    static bool rotateTowards(elVec3& v, const elVec3& d, float maxAngle);

private:
    struct Pool {
        int32_t count = 0;
        elModelResource model;
        elSSP<elVisual3d> instances[kMaxInstances];
        uint64_t used[2] = {};
        gaVisualEffectNodeCallback callbacks[kMaxInstances];
    };

    void createPool(int32_t kind);
    elSSP<elVisual3d> acquire(int32_t kind, int32_t& index);
    void release(int32_t kind, int32_t index);
    // Ends the record at index: the instance goes back to its pool and the record is removed.
    void end(size_t index);
    // One step of a record; false when it ended (and is gone).
    bool step(size_t index, float dt);
    void follow(gaVisualEffectRecord& record, float dt);

    Pool pools_[kKindCount];
    std::vector<gaVisualEffectRecord> active_;
};
