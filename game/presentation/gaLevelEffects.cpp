/*
 * Pools 3D effect instances by kind and runs each as a timed record. The constructor builds one
 * pool per kind from kKinds; each instance is hidden, added to the game's views and hooked to its
 * own node callback. spawn takes a free slot from the pool's bit mask, places the instance and
 * appends a record to active_. update steps every record, advancing fade, scale and animation and
 * moving followers with their anchor, and ends records whose time runs out or whose anchor goes
 * inactive. Every path that ends effects hands their slots back through release.
 */
#include "game/presentation/gaLevelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/elMath.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"

namespace {

using elMath::kPi;
// Animation frames are record time × 30, so a 2 s animation ends at frame 60.
constexpr float kFramesPerSecond = 30.0f;
// Full alpha is 254; fades map any value above 253 to it.
constexpr uint8_t kAlphaFull = 254;
constexpr int32_t kDrawLayer = 255;

elVec3 normalised(elVec3 v) {
    v.normaliseSafe();
    return v;
}

// The rows of the main view's camera; identity rows when there is none.
elMatrix34 mainCameraTransform() {
    const elViewport* view = gaMainView();
    if (view && view->camera) return view->camera->transform;
    return elMatrix34();
}

// offset.x row 0 + offset.y row 1 + offset.z row 2.
elVec3 turnOffset(const elVec3& offset, const elVec3& x, const elVec3& y, const elVec3& z) {
    // Expresses a local offset in the given axes: offset (1, 0, 2) gives x + 2z.
    return x * offset.x + y * offset.y + z * offset.z;
}

}  // namespace

const gaLevelEffects::KindInfo gaLevelEffects::kKinds[kKindCount] = {
    {"effects/thrusters/blue_thruster", 12},
    {"effects/thrusters/orange_thruster", 1},
    {"effects/blastoff/blastoff", 4},
    {"effects/collection/blue", 2},
    {"effects/collection/white", 2},
    {"effects/collection/green", 2},
    {"effects/collection/red", 2},
    {"effects/collection/yellow", 2},
    {"effects/collectionflame/blue/collectionflame", 1},
    {"effects/collectionflame/cold/collectionflame", 1},
    {"effects/collectionflame/green/collectionflame", 1},
    {"effects/collectionflame/red/collectionflame", 1},
    {"effects/collectionflame/yellow/collectionflame", 1},
    {"effects/orbit/orbit_clockwise", 4},
    {"effects/orbit/orbit_anticlockwise", 4},
    {"effects/plasmatail/plasmatail", 4},
    {"effects/heatshield/heatshield", 3},
    {"effects/explosion/explosion", 16},
    {"be/fuel/fuel", 1},
    {"BE/Shockwave/Cold/Flare", 4},
    {"be/energynode/energycollision", 16},
};

gaLevelEffects::gaLevelEffects() {
    // Room for 64 active records before the vector reallocates.
    active_.reserve(64);
    for (int32_t kind = 0; kind < kKindCount; ++kind) createPool(kind);
}

gaLevelEffects::~gaLevelEffects() {
    stopAll();
    gaGame* game = gaGame::instance();
    for (Pool& pool : pools_) {
        for (int32_t i = 0; i < pool.count; ++i) {
            elVisual3d* instance = pool.instances[i].get();
            if (game != nullptr) {
                for (const elSSP<elViewport>& view : game->views)
                    if (view) view->removeVisual(instance);
            }
            // The hook points into pool.callbacks, so it is cleared before the pool's reference is
            // let go.
            instance->nodeHook = nullptr;
            pool.instances[i].release();
        }
    }
}

void gaLevelEffects::createPool(int32_t kind) {
    Pool& pool = pools_[kind];
    pool.model = elModelResource(kKinds[kind].model);
    gaGame* game = gaGame::instance();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    // Counts above kMaxInstances are cut to it. A kind with a count of 1 can run only one effect
    // at a time.
    const int32_t count = std::min(kKinds[kind].instances, kMaxInstances);
    for (int32_t i = 0; i < count; ++i) {
        elSSP<elVisual3d> instance(new elVisual3d());
        instance->visible = 0;
        instance->model = pool.model;
        instance->drawOrder = kDrawLayer;
        instance->alpha = kAlphaFull;
        pool.callbacks[i].model = &pool.model;
        instance->nodeHook = &pool.callbacks[i];
        if (game != nullptr) {
            for (int32_t v = 0; v < gaGame::kViewCount; ++v) {
                // Each instance is added to every created view, and always to view 1 when that
                // view exists.
                if ((v < game->viewsCreated || v == 1) && game->views[v])
                    game->views[v]->addVisual(instance.get());
            }
        }
        if (device != nullptr) device->createVisualContext(instance.get(), 0);
        pool.instances[i] = instance;
    }
    pool.count = count;
    // The model loads once per kind and is shared by all of that kind's instances.
    if (device != nullptr) device->loadModel(pool.model, 1);
}

elVisual3d* gaLevelEffects::getInstance(int32_t kind, int32_t index) const {
    return pools_[kind].instances[index].get();
}

bool gaLevelEffects::isInstanceUsed(int32_t kind, int32_t index) const {
    // Slot i is bit i & 63 of word i >> 6; for example, slot 70 is bit 6 of word 1.
    return (pools_[kind].used[index >> 6] >> (index & 63) & 1) != 0;
}

elSSP<elVisual3d> gaLevelEffects::acquire(int32_t kind, int32_t& index) {
    Pool& pool = pools_[kind];
    // The first free slot wins. A full pool returns an empty pointer, and spawn then gives up.
    for (int32_t i = 0; i < pool.count; ++i) {
        if (isInstanceUsed(kind, i)) continue;
        pool.used[i >> 6] |= uint64_t{1} << (i & 63);
        index = i;
        return pool.instances[i];
    }
    return {};
}

void gaLevelEffects::release(int32_t kind, int32_t index) {
    Pool& pool = pools_[kind];
    // Hiding on release stops a freed instance from drawing until a later spawn reuses it.
    pool.instances[index]->visible = 0;
    pool.used[index >> 6] &= ~(uint64_t{1} << (index & 63));
}

elSSP<elVisual3d> gaLevelEffects::spawn(const gaEffectSpawn& request) {
    if (request.kind < 0 || request.kind >= kKindCount) return {};
    int32_t index = 0;
    elSSP<elVisual3d> instance = acquire(request.kind, index);
    if (!instance) return {};

    // Animation clocks restart, so a reused instance plays from its first frame.
    std::fill(std::begin(instance->animationTime), std::end(instance->animationTime), 0.0f);
    const elMatrix34& t = request.transform;
    instance->transform = t;
    // The offset is turned by the spawn transform's axes before it is added to the position row.
    instance->transform.rows[3] += turnOffset(request.offset, t.rows[0], t.rows[1], t.rows[2]);
    instance->visible = 1;
    instance->scale = request.scale;
    instance->drawOrder = kDrawLayer;
    // Fade modes 1 (in) and 3 (in then out) start invisible; mode 2 and no fade start at full
    // alpha.
    instance->alpha = (request.fadeMode == 1 || request.fadeMode == 3) ? 0 : kAlphaFull;

    gaVisualEffectRecord record;
    record.instance = instance;
    record.follow = request.follow;
    record.targetLink = request.targetLink;
    record.offset = request.offset;
    if (wsGraphicsDevice* device = wsGraphicsDevice::get())
        record.duration = device->getModelAnimationLength(pools_[request.kind].model);
    record.fadeRate = request.fadeRate;
    record.growthRate = request.growthRate;
    record.loop = request.loop;
    record.snapDirection = request.snapDirection;
    // Flame kinds are the ones that stretch toward a link target in follow mode 7.
    record.flame = request.kind >= kFlameFirst && request.kind <= kFlameLast;
    record.fadeMode = request.fadeMode;
    record.kind = request.kind;
    record.followMode = request.followMode;
    record.scaleMode = request.scaleMode;
    record.instanceIndex = index;
    active_.push_back(record);
    return instance;
}

void gaLevelEffects::end(size_t index) {
    gaVisualEffectRecord& record = active_[index];
    record.follow = nullptr;
    record.targetLink = nullptr;
    release(record.kind, record.instanceIndex);
    // Erasing shifts later records down, so a caller looping by index must not advance after end.
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
}

void gaLevelEffects::stop(int32_t kind, bool all) {
    for (size_t i = 0; i < active_.size();) {
        if (active_[i].kind != kind) {
            ++i;
            continue;
        }
        end(i);
        // With all false, only the first matching record is ended, which is the earliest spawned
        // one still active.
        if (!all) return;
    }
}

void gaLevelEffects::stopAll() {
    for (const gaVisualEffectRecord& record : active_) release(record.kind, record.instanceIndex);
    active_.clear();
}

bool gaLevelEffects::isKindActive(int32_t kind) const {
    return std::any_of(active_.begin(), active_.end(),
                       [kind](const gaVisualEffectRecord& r) { return r.kind == kind; });
}

void gaLevelEffects::forget(const gaEffectAnchor* anchor) {
    for (size_t i = 0; i < active_.size();) {
        // Records following the anchor end; records that only link to it keep running without a
        // target.
        if (active_[i].follow == anchor) {
            end(i);
            continue;
        }
        // A link still holding the anchor is treated as holding none.
        if (active_[i].targetLink != nullptr && *active_[i].targetLink == anchor)
            active_[i].targetLink = nullptr;
        ++i;
    }
}

void gaLevelEffects::update() {
    const float dt = gaGame::scaledStepTime;
    for (size_t i = 0; i < active_.size();)
        if (step(i, dt)) ++i;
}

bool gaLevelEffects::step(size_t index, float dt) {
    gaVisualEffectRecord& record = active_[index];
    // The length is read again while the model has none yet (still loading); an effect whose
    // model still has no animation ends now rather than holding its instance for ever.
    if (record.duration <= 0.0f) {
        if (wsGraphicsDevice* device = wsGraphicsDevice::get())
            record.duration = device->getModelAnimationLength(pools_[record.kind].model);
        if (!(record.duration > 0.0f)) {
            end(index);
            return false;
        }
    }
    elVisual3d& instance = *record.instance;
    record.time += dt;
    record.fadeTime += dt;

    if (record.fadeMode != 0) {
        // progress is fadeTime × fadeRate, so a rate of 2 completes a fade in half a second.
        const float progress = record.fadeTime * record.fadeRate;
        float a = 0.0f;
        // Mode 1 fades in, mode 2 fades out, and any other nonzero mode rises then falls, peaking
        // at progress 0.5. Each sets fadeMode to 0 once past its end, which freezes alpha at 254
        // or 0.
        if (record.fadeMode == 1) {
            a = progress * 255.0f;
            if (a > 255.0f) record.fadeMode = 0;
        } else if (record.fadeMode == 2) {
            a = (1.0f - progress) * 255.0f;
            if (a < 0.0f) record.fadeMode = 0;
        } else {
            a = (1.0f - std::fabs(2.0f * progress - 1.0f)) * 255.0f;
            if (a < 0.0f) record.fadeMode = 0;
        }
        // Clamped before the conversion: a huge or NaN value never becomes an integer.
        if (!(a > 0.0f)) a = 0.0f;
        // For example, a = 127.5 becomes 127, and anything above 253 becomes 254.
        instance.alpha = a > 253.0f ? kAlphaFull : static_cast<uint8_t>(a);
    }

    if (record.scaleMode != 0) {
        // Scale modes 1 to 3 grow one axis and mode 4 grows all three, as growthRate × fadeTime.
        // While any axis is not positive, the instance hides and keeps its old scale.
        const float g = record.growthRate * record.fadeTime;
        elVec3 scale = instance.scale;
        if (record.scaleMode == 1 || record.scaleMode == 4) scale.x = g;
        if (record.scaleMode == 2 || record.scaleMode == 4) scale.y = g;
        if (record.scaleMode == 3 || record.scaleMode == 4) scale.z = g;
        const bool shown = scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f;
        if (shown) instance.scale = scale;
        instance.visible = shown ? 1 : 0;
    }

    // Looping effects wrap at their duration instead of ending.
    if (record.time > record.duration && record.loop) record.time = 0.0f;
    if (record.time > record.duration) {
        end(index);
        return false;
    }
    instance.setAnimationFrame(record.time * kFramesPerSecond);

    // Unattached effects stay where spawn placed them.
    if (record.follow == nullptr) return true;
    // An anchor that reports itself inactive ends the effect here instead of being followed.
    if (!record.follow->isEffectAnchorActive()) {
        end(index);
        return false;
    }
    follow(record, dt);
    return true;
}

void gaLevelEffects::follow(gaVisualEffectRecord& record, float dt) {
    elVisual3d& instance = *record.instance;
    // The flag passed is true only in follow mode 6.
    const elMatrix34 anchor = record.follow->getEffectTransform(record.followMode == 6);
    const elVec3 previous = instance.transform.rows[3];
    // Once modes 4 to 6 have stored axes, the offset is turned by those frozen axes rather than
    // the anchor's current ones.
    const elVec3& ax = record.axesStored ? record.storedAxes[1] : anchor.rows[0];
    const elVec3& ay = record.axesStored ? record.storedAxes[2] : anchor.rows[1];
    const elVec3& az = record.axesStored ? record.storedAxes[0] : anchor.rows[2];
    const elVec3 position = anchor.rows[3] + turnOffset(record.offset, ax, ay, az);
    instance.transform.rows[3] = position;

    const elMatrix34 camera = mainCameraTransform();
    elVec3 r;
    elVec3 second;
    bool secondSet = false;
    switch (record.followMode) {
        case 0: return;
        // Mode 1 faces along the motion since the last step; mode 2 faces along the anchor's row 2
        // and mode 3 against it.
        case 1: r = normalised(position - previous); break;
        case 2: r = normalised(anchor.rows[2]); break;
        case 3: r = normalised(-anchor.rows[2]); break;
        case 4:
        case 5:
        case 6:
            // Modes 4 to 6 freeze the anchor's axes on their first step. Mode 4 then faces along
            // the stored row 2, and modes 5 and 6 face against it.
            if (!record.axesStored) {
                record.storedAxes[0] = anchor.rows[2];
                record.storedAxes[1] = anchor.rows[0];
                record.storedAxes[2] = anchor.rows[1];
                record.axesStored = true;
            }
            r = normalised(record.followMode == 4 ? record.storedAxes[0] : -record.storedAxes[0]);
            break;
        case 7: {
            const gaEffectAnchor* target =
                record.targetLink != nullptr ? *record.targetLink : nullptr;
            // A missing target sets rows 0 and 1 to zero rather than keeping an old direction.
            if (target == nullptr) {
                r = elVec3();
                second = elVec3();
                secondSet = true;
                break;
            }
            const elVec3 toTarget = target->getEffectTransform(false).rows[3] - anchor.rows[3];
            elVec3 v = normalised(toTarget);
            if (record.flame) {
                elMatrix34::rotateVector(v, elMatrix34::fromRotationZ(-kPi));
                // Flame length follows the distance: 15 units gives 0.2 × 15 / 1.5 = 2 along x,
                // with y and z kept thin at 0.03.
                const float stretch = 0.2f * toTarget.length() / 1.5f;
                instance.scale = elVec3(stretch, 0.03f, 0.03f);
                instance.visible = stretch > 0.0f ? 1 : 0;
                record.direction = v;
            } else {
                // Non-flames point a quarter turn off the target direction. Unless snapping, they
                // swing toward it by at most dt radians per step.
                elMatrix34::rotateVector(v, elMatrix34::fromRotationZ(-kPi / 2.0f));
                if (record.snapDirection) {
                    record.direction = v;
                } else {
                    rotateTowards(record.direction, v, dt);
                }
            }
            r = record.direction;
            break;
        }
        // Any other mode copies the camera's axes with row 0 negated. The position set above still
        // holds.
        default:
            instance.transform.rows[0] = -camera.rows[0];
            instance.transform.rows[1] = camera.rows[1];
            instance.transform.rows[2] = camera.rows[2];
            return;
    }
    instance.transform.rows[0] = r;
    // Row 1 is r turned a quarter turn in the xy-plane, and row 2 always matches the camera's.
    instance.transform.rows[1] = secondSet ? second : elVec3(-r.y, r.x, 0.0f);
    instance.transform.rows[2] = camera.rows[2];
}

// v keeps its length and only its direction turns, by at most maxAngle radians. Returns true when
// v reaches d's direction in this call.
bool gaLevelEffects::rotateTowards(elVec3& v, const elVec3& d, float maxAngle) {
    const float length = v.length();
    elVec3 from = normalised(v);
    const elVec3 to = normalised(d);
    const float cosine = std::clamp(elVec3::dot(from, to), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // Within reach it snaps straight to d's direction, for example when 0.02 rad off with a 0.033
    // limit.
    if (angle <= maxAngle) {
        v = to * length;
        return true;
    }
    elVec3 axis;
    axis.cross(from, to);
    if (axis.lengthSquared() < 1e-12f) {
        // Parallel or opposite: turn in the plane through d + (0, 0, 1).
        axis.cross(from, to + elVec3(0.0f, 0.0f, 1.0f));
        // If that axis is still degenerate, the y axis is used.
        if (axis.lengthSquared() < 1e-12f) axis.cross(from, elVec3(0.0f, 1.0f, 0.0f));
    }
    axis.normaliseSafe();
    elMatrix34::rotateVector(from, elMatrix34::makeRotation(axis, maxAngle));
    // Normalised again after rotating, then multiplied back to the original length.
    v = normalised(from) * length;
    return false;
}

void gaLevelEffects::gaVisualEffectNodeCallback::bindNodes(const char* const* names,
                                                           const int32_t* indices,
                                                           const elMatrix34* /*locals*/,
                                                           int32_t /*last*/) {
    // The lists carry no length: the model's mesh count bounds them.
    billboard.clear();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (names == nullptr || indices == nullptr || model == nullptr || device == nullptr) return;
    vectorfast<wsModelMeshRecord> meshes;
    device->listModelMeshes(*model, meshes);
    // One flag per mesh entry, indexed by node; nodes outside that range are skipped.
    billboard.assign(meshes.size(), 0);
    for (size_t i = 0; i < meshes.size(); ++i) {
        const int32_t node = indices[i];
        if (node < 0 || static_cast<size_t>(node) >= billboard.size() || names[i] == nullptr)
            continue;
        // Any node whose name contains bb_ is flagged to face the camera.
        billboard[static_cast<size_t>(node)] = std::strstr(names[i], "bb_") != nullptr ? 1 : 0;
    }
}

void gaLevelEffects::gaVisualEffectNodeCallback::updateNodes(int32_t /*first*/,
                                                             elMatrix34* matrices,
                                                             uint8_t* /*alphas*/, uint32_t count) {
    const elMatrix34 camera = mainCameraTransform();
    // Flagged nodes take the camera's orientation with rows 0 and 2 reversed. Each row keeps its
    // own length, so the node's scale survives.
    const elVec3 rows[3] = {normalised(-camera.rows[0]), normalised(camera.rows[1]),
                            normalised(-camera.rows[2])};
    // Only as many matrices as both the count and the flag list cover are touched.
    const uint32_t flagged = std::min<uint32_t>(count, static_cast<uint32_t>(billboard.size()));
    for (uint32_t i = 0; i < flagged; ++i) {
        if (!billboard[i]) continue;
        elMatrix34& m = matrices[i];
        for (int axis = 0; axis < 3; ++axis) m.rows[axis] = rows[axis] * m.rows[axis].length();
    }
}
