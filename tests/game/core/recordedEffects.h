#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/scene/elVisual3d.h"
#include "game/core/gaLevelServices.h"

// An effects service that shows nothing and remembers every effect started, and how many of
// each kind still play.
class RecordedEffects : public gaVisualEffectManager {
public:
    void update() override {}
    void stopAll() override { active.clear(); }
    elSSP<elVisual3d> spawn(const gaEffectSpawn& request) override {
        started.push_back(request);
        ++active[request.kind];
        return elSSP<elVisual3d>(new elVisual3d());
    }
    void stop(int32_t kind, bool all) override {
        if (active[kind] > 0) active[kind] = all ? 0 : active[kind] - 1;
    }
    bool isKindActive(int32_t kind) const override {
        auto found = active.find(kind);
        return found != active.end() && found->second > 0;
    }
    void forget(const gaEffectAnchor*) override {}

    // The last effect of the kind started; null when none was.
    const gaEffectSpawn* last(int32_t kind) const {
        for (auto it = started.rbegin(); it != started.rend(); ++it) {
            if (it->kind == kind) return &*it;
        }
        return nullptr;
    }

    std::vector<gaEffectSpawn> started;
    std::map<int32_t, int32_t> active;
};
