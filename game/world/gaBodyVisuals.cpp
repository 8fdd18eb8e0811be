/*
 * Keeps the 3D visuals around each level object that has a gravity ring or casts a shadow. These
 * are the gravity ring and gravity sprite, planet rays lit by the nearest sun, one shadow per slot
 * (plus a back shadow for asteroids), and glows toward nearby plasma. build drops any earlier set,
 * creates visuals according to the object's kind, and runs update once. update places each set
 * through the object's index in the world's list and hides the visuals of inactive objects. Shadow
 * opacity fades with distance from the casting sun, and light from the other suns washes it out.
 */
#include "game/world/gaBodyVisuals.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/graphics/wsGraphicsDevice.h"
#include "game/world/gaAsteroidShadow.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectSun.h"
#include "game/world/gaSunLighting.h"
#include "game/world/gaWorldVisuals.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr const char* kGlowModels[4] = {"be/light/yellowglow", "be/light/blueglow",
                                        "be/light/greenglow", "be/light/redglow"};
constexpr float kShadowFade = 50.0f;

constexpr float kPi = 3.14159265f;

// Suns get a ring only when their radius is smaller than their outer radius.
bool hasRing(const gaLevelObject& o) {
    return o.isPlanet() || o.isMine() || (o.isSun() && o.radius < o.outerRadius);
}

// Asteroids need the castsShadows flag, just as planets and mines do.
bool castsShadow(const gaLevelObject& o) {
    return (o.isPlanet() || o.isMine() || o.asteroid) && o.castsShadows;
}

// The rows of a camera-facing orientation turned about the view axis by angle.
elMatrix34 turnedFacing(const elMatrix34& facing, float angle) {
    elMatrix34 m = facing;
    const float c = std::cos(angle), s = std::sin(angle);
    // This is a 2D rotation of the first two rows; angle 0 leaves the facing unchanged.
    m.rows[0] = facing.rows[0] * c + facing.rows[1] * s;
    m.rows[1] = facing.rows[1] * c - facing.rows[0] * s;
    return m;
}

void place(elVisual3d& visual, const elMatrix34& orientation, const elVec3& at, float scale) {
    visual.transform = orientation;
    visual.transform.translation() = at;
    visual.scale = elVec3(scale, scale, scale);
}

}  // namespace

const char* gaBodyVisuals::gravityRingModel(float outerRadius) {
    // An outer radius of 10 splits the two ring models, and gravityRingAlpha switches at the same
    // value.
    return outerRadius >= 10.0f ? "be/gravity/gravitystar" : "be/gravity/gravity_station";
}

uint8_t gaBodyVisuals::gravityRingAlpha(float outerRadius) {
    // Positive infinity gives 64 and negative infinity gives 255. NaN fails the outerRadius > 0
    // test and also gives 255.
    if (!std::isfinite(outerRadius)) return outerRadius > 0.0f ? 64 : 255;
    if (outerRadius < 10.0f) return stationRingAlpha(outerRadius);
    // The alpha fades by 10 per unit of radius: radius 15 gives 255 - 150 = 105. From about 19.1
    // on it stays at the floor of 64.
    return static_cast<uint8_t>(std::clamp(255.0f - 10.0f * outerRadius, 64.0f, 255.0f));
}

uint8_t gaBodyVisuals::stationRingAlpha(float outerRadius) {
    if (std::isnan(outerRadius)) return 255;
    // Station rings fade faster but stop at 127: radius 4 gives 255 - 100 = 155.
    return static_cast<uint8_t>(std::clamp(255.0f - 25.0f * outerRadius, 127.0f, 255.0f));
}

int32_t gaBodyVisuals::shadowAlpha(float sunDistance) {
    // NaN counts as the full fade distance and yields alpha 0. Distance 25 gives floor(0.5 * 255)
    // = 127.
    const float d =
        std::isnan(sunDistance) ? kShadowFade : std::clamp(sunDistance, 0.0f, kShadowFade);
    return static_cast<int32_t>(std::floor((1.0f - d / kShadowFade) * 255.0f));
}

int32_t gaBodyVisuals::shadowWash(float wash, Wash rule) {
    if (std::isnan(wash)) return 0;
    // A wash of 6 with gain 1 removes the full 255; the result is always clamped to 0-255.
    return static_cast<int32_t>(std::clamp(wash / 6.0f * 255.0f * rule.gain, 0.0f, 255.0f));
}

int32_t gaBodyVisuals::shadowOpacity(const elVec3& point, const SunList& suns, size_t i,
                                     Wash rule) {
    // u points from the casting sun through the point.
    const elVec3 u = (point - suns[i].second->position).normalisedSafe();
    int32_t alpha = shadowAlpha(suns[i].first);
    if (suns.size() < 2) return alpha;
    float wash = 0.0f;
    for (size_t j = 0; j < suns.size(); ++j) {
        if (j == i) continue;
        const elVec3 to = (suns[j].second->position - point).normalisedSafe();
        // Each other sun adds up to 2 when it lies straight beyond the point along u, lighting the
        // shadowed side, and 0 when it stands behind the casting sun. Its term falls linearly as
        // its pair value approaches rule.reach. Past the reach the term turns negative and cancels
        // wash from the other suns.
        wash += (elVec3::dot(u, to) + 1.0f) * (1.0f - suns[j].first / rule.reach);
    }
    return std::max(alpha - shadowWash(wash, rule), 0);
}

void gaBodyVisuals::placeShadow(elVisual3d& shadow, const elVec3& point, float size,
                                const SunList& suns, size_t i, Wash rule, float fade, bool shown) {
    const elVec3 u = (point - suns[i].second->position).normalisedSafe();
    int32_t alpha = shadowOpacity(point, suns, i, rule);
    // fade scales the opacity and is limited to 0-1. The band is turned about z to point away from
    // the sun.
    alpha = static_cast<int32_t>(static_cast<float>(alpha) * std::clamp(fade, 0.0f, 1.0f));
    place(shadow, elMatrix34::fromRotationZ(std::atan2(u.y, u.x)), point, size);
    // Fully opaque would draw the band solid black.
    shadow.alpha = static_cast<uint8_t>(std::clamp(alpha, 0, 254));
    // The shadow hides when it is not shown, when its size is zero, or when the faded alpha has
    // reached zero.
    shadow.visible = shown && size > 0.0f && alpha > 0 ? 1 : 0;
}

uint8_t gaBodyVisuals::plasmaGlowAlpha(float distance) {
    // The negated test sends NaN to 0 as well as any distance at or beyond the reach.
    if (!(distance < kGlowReach)) return 0;
    const float near = 1.0f - std::min(std::max(distance, 0.0f) / kGlowReach, 1.0f);
    // The value is doubled, so the glow saturates in the nearer half of the reach. At a quarter of
    // the reach, floor(255 * 0.75) = 191, which doubles to 382 and is limited to 255.
    return static_cast<uint8_t>(std::min(255.0f, 2.0f * std::floor(255.0f * near)));
}

const char* gaBodyVisuals::glowModel(int32_t colour) {
    // Colours outside 0-3 give no model, and build then makes no glows at all.
    return colour >= 0 && colour < 4 ? kGlowModels[colour] : nullptr;
}

std::vector<elVec3> gaBodyVisuals::shadowNodesOf(const std::string& model, float radius) {
    std::vector<elVec3> nodes;
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    // With no device or no model name the list stays empty, and the shadow falls back to the
    // body's radius.
    if (device == nullptr || model.empty()) return nodes;
    // Nodes come from a companion model named after the model with "Nodes" appended. Each mesh
    // whose name contains ShadowNode gives one node, in mesh order: its translation scaled by the
    // radius.
    const elModelResource companion((model + "Nodes").c_str());
    device->loadModel(companion, 0);
    vectorfast<wsModelMeshRecord> meshes;
    device->listModelMeshes(companion, meshes);
    for (const wsModelMeshRecord& mesh : meshes) {
        if (mesh.name.find("ShadowNode") != std::string::npos)
            nodes.push_back(mesh.transform.translation() * radius);
    }
    return nodes;
}

void gaBodyVisuals::build(const gaLevelWorld& world) {
    // Earlier visuals are dropped first, so build can run again for a new world.
    release();
    // Only the first sun's colour chooses the glow model.
    const char* glow = world.suns.empty() ? nullptr : glowModel(world.suns[0]->colour);
    for (size_t i = 0; i < world.objects.size(); ++i) {
        const gaLevelObject& o = *world.objects[i];
        if (!hasRing(o) && !castsShadow(o)) continue;
        BodyModel entry;
        // This index ties the entry to world.objects; update skips entries whose index lies past
        // the end of the list.
        entry.object = static_cast<int32_t>(i);
        if (hasRing(o)) {
            entry.gravityRing = gaWorldVisuals::makeVisual(gravityRingModel(o.outerRadius), true);
            // The ring is never brighter than kSoftAlpha, whatever the radius gives.
            entry.gravityRing->alpha = std::min(gravityRingAlpha(o.outerRadius), kSoftAlpha);
            // Mines get a ring but no gravity sprite.
            if (!o.isMine()) {
                entry.gravity = gaWorldVisuals::makeVisual("be/gravity/gravity", true);
                entry.gravity->alpha = kSoftAlpha;
            }
        }
        if (o.isPlanet()) {
            entry.rays = gaWorldVisuals::makeVisual("be/planetrays/planetrays", false);
            // Each rays visual gets its own shader, which update fills with the lighting of the
            // nearest suns.
            entry.rays->shader = new elVisualShader();
            entry.rays->alpha = kSoftAlpha;
        }
        if (castsShadow(o)) {
            const char* model =
                o.asteroid ? "be/planetshadow/asteroidshadow" : "be/planetshadow/planetshadow";
            // Every slot gets a shadow sprite, and each slot is later matched by index to one of
            // the nearest suns.
            for (auto& shadow : entry.shadows) shadow = gaWorldVisuals::makeVisual(model, false);
        }
        if (castsShadow(o) && o.asteroid) {
            for (auto& back : entry.shadowBacks)
                back = gaWorldVisuals::makeVisual("be/planetshadow/asteroidshadowr", false);
            // The nodes are scaled once, by the radius at build time; a later change of radius
            // does not reach them.
            entry.shadowNodes = shadowNodesOf(o.model, o.getRadius());
        }
        if ((o.isPlanet() || o.isMine()) && glow != nullptr) {
            for (int32_t g = 0; g < kGlows; ++g)
                entry.glows.push_back(gaWorldVisuals::makeVisual(glow, false));
        }
        bodies_.push_back(std::move(entry));
    }
    // One update here places every new visual and sets its visibility straight away.
    update(world);
}

void gaBodyVisuals::update(const gaLevelWorld& world) {
    const elMatrix34 upright;
    const elMatrix34 facing = gaWorldVisuals::facingCamera();
    for (BodyModel& entry : bodies_) {
        // Entries left over from a longer object list are skipped rather than read past its end.
        if (entry.object >= static_cast<int32_t>(world.objects.size())) continue;
        const gaLevelObject& o = *world.objects[size_t(entry.object)];
        const bool on = o.isActive();
        const float r = o.getRadius();
        if (entry.gravityRing) {
            entry.gravityRing->visible = on ? 1 : 0;
            place(*entry.gravityRing, upright, o.position, o.outerRadius);
        }
        if (entry.gravity) {
            entry.gravity->visible = on ? 1 : 0;
            // The gravity sprite faces the camera at five times the radius. The ring lies upright
            // and is scaled by the outer radius.
            place(*entry.gravity, facing, o.position, 5.0f * r);
        }
        if (entry.rays) {
            const auto suns = gaSunLighting::nearestSuns(world, o.position);
            entry.rays->visible = on && !suns.empty() ? 1 : 0;
            if (!suns.empty()) {
                const elVec3 s = (suns[0].second->position - o.position).normalisedSafe();
                // The angle is taken from the direction to the nearest sun with its x mirrored.
                // The scale of 1.025 puts the rays just outside the body.
                place(*entry.rays, turnedFacing(facing, std::atan2(s.y, -s.x)), o.position,
                      1.025f * r);
                gaSunLighting::apply(world, o, *entry.rays->shader);
            }
        }
        updateShadows(world, o, entry);
        updateGlows(world, o, entry);
    }
}

void gaBodyVisuals::updateShadows(const gaLevelWorld& world, const gaLevelObject& body,
                                  BodyModel& entry) {
    // Bodies without shadow sprites stop here; build fills either every slot or none, so the first
    // slot stands for all.
    if (!entry.shadows[0]) return;
    const SunList suns = gaSunLighting::nearestSuns(world, body.position);
    // The outline in world space: the rock keeps its upright orientation.
    std::vector<elVec3> outline;
    // Nodes are offsets from the body, so adding its position gives the world-space outline that
    // fromNodes expects.
    for (const elVec3& node : entry.shadowNodes) outline.push_back(body.position + node);
    for (size_t i = 0; i < entry.shadows.size(); ++i) {
        elVisual3d& shadow = *entry.shadows[i];
        elVisual3d* back = entry.shadowBacks[i].get();
        // Shadow slot i belongs to the i-th nearest sun. Slots beyond the number of suns, and
        // every slot of an inactive body, hide together with their backs.
        if (i >= suns.size() || !body.isActive()) {
            shadow.visible = 0;
            if (back != nullptr) back->visible = 0;
            continue;
        }
        const elVec3 sun = suns[i].second->position;
        const elVec3 u = (body.position - sun).normalisedSafe();
        const int32_t alpha = shadowOpacity(body.position, suns, i, kBodyWash);
        const uint8_t opacity = static_cast<uint8_t>(std::clamp(alpha, 0, 254));
        const elMatrix34 away = elMatrix34::fromRotationZ(std::atan2(u.y, u.x));
        gaAsteroidShadow shape;
        // Planets and mines use radius, and asteroids without nodes use getRadius. Asteroids with
        // an outline take their size, position, back width and flip from fromNodes.
        shape.size = body.radius;
        shape.position = body.position;
        if (body.asteroid) {
            if (outline.empty()) {
                shape.size = body.getRadius();
            } else {
                shape = gaAsteroidShadow::fromNodes(outline, sun, body.position);
            }
        }
        place(shadow, away, shape.position, shape.size);
        shadow.alpha = opacity;
        shadow.visible = shape.size > 0.0f && alpha > 0 ? 1 : 0;
        if (back == nullptr) continue;
        // A flipped back shadow turns half round, by pi, about z.
        back->transform = shape.flip ? elMatrix34::fromRotationZ(std::atan2(u.y, u.x) + kPi) : away;
        back->transform.translation() = shape.position;
        if (shape.backWidth > 0.0f) {
            // The back is stretched by the back width along x and by the shadow size on the other
            // two axes.
            back->scale = elVec3(shape.backWidth, shape.size, shape.size);
            back->alpha = opacity;
            back->visible = shape.size > 0.0f && alpha > 0 ? 1 : 0;
        } else {
            back->visible = 0;
        }
    }
}

void gaBodyVisuals::updateGlows(const gaLevelWorld& world, const gaLevelObject& body,
                                BodyModel& entry) {
    // Every glow hides first, so glows left without a plasma object near enough stay hidden.
    for (elSSP<elVisual3d>& glow : entry.glows) glow->visible = 0;
    if (entry.glows.empty() || !body.isActive()) return;
    std::vector<std::pair<float, const gaLevelObject*>> near;
    for (const auto& object : world.objects) {
        if (!object->isPlasma() || !object->isActive()) continue;
        const float d = elVec3::distance(object->position, body.position);
        if (d < kGlowReach) near.emplace_back(d, object.get());
    }
    // stable_sort keeps the world's order among plasma objects at equal distance. The nearest ones
    // take the glows in order, and any beyond the number of glow sprites get none.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const elVec3 toCamera = gaWorldVisuals::towardCamera(body.position);
    for (size_t i = 0; i < near.size() && i < entry.glows.size(); ++i) {
        const elVec3 u = (near[i].second->position - body.position).normalisedSafe();
        elVisual3d& glow = *entry.glows[i];
        // The glow turns toward the plasma object, less a quarter turn. It sits just inside the
        // rim on that side and is pulled one radius toward the camera.
        glow.transform = elMatrix34::fromRotationZ(std::atan2(u.y, u.x) - kHalfPi);
        glow.transform.translation() =
            body.position + u * (0.95f * body.radius) + toCamera * body.radius;
        glow.scale = elVec3(1.0f, 1.0f, 1.0f);
        glow.alpha = std::min(plasmaGlowAlpha(near[i].first), kSoftAlpha);
        glow.visible = 1;
    }
}

void gaBodyVisuals::release() {
    for (BodyModel& entry : bodies_) {
        gaWorldVisuals::dropVisual(entry.gravityRing);
        gaWorldVisuals::dropVisual(entry.gravity);
        gaWorldVisuals::dropVisual(entry.rays);
        for (auto& shadow : entry.shadows) gaWorldVisuals::dropVisual(shadow);
        for (auto& back : entry.shadowBacks) gaWorldVisuals::dropVisual(back);
        for (auto& glow : entry.glows) gaWorldVisuals::dropVisual(glow);
    }
    // Every visual goes back through gaWorldVisuals before the entries are cleared.
    bodies_.clear();
}
