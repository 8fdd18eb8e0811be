/*
 * Keeps one set of models in the main view for the level's hazards and helpers, and moves them
 * after their objects each step. build drops any earlier set and makes a model for each shown
 * object, black hole and energy link. It hands the suns, readouts and bodies to their own helpers
 * and ends with one update, so nothing starts out of place. update finds each object again by the
 * index stored in its entry, hides what is gone or inactive, and writes position, orientation,
 * scale, lighting and animation frames. release takes every model out of the view and empties the
 * lists; it runs again on rebuild and on destruction.
 */
#include "game/world/gaWorldVisuals.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/elMath.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elCamera.h"
#include "game/core/gaGame.h"
#include "game/core/gaMainView.h"
#include "game/world/gaForceFieldNode.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaObjectMeteor.h"
#include "game/world/gaObjectMine.h"
#include "game/world/gaObjectTutorialMarker.h"
#include "game/world/gaSunLighting.h"

namespace {

using elMath::kTwoPi;
// The beam models are two units long and 0.2 wide along their x axis.
constexpr float kBeamModelLength = 2.0f;
constexpr float kBeamModelWidth = 0.2f;
constexpr const char* kBeamModel = "be/energynode/energy";
constexpr const char* kSegmentModel = "be/energynode/energynopass2";
constexpr const char* kChargeModel = "be/energynode/start";
constexpr const char* kHoleModels[3] = {"be/blackhole/blackholeinner", "be/blackhole/blackholemid",
                                        "be/blackhole/blackholeouter"};
// A mine's light sits this far out of the mine toward the camera, in mine radii.
constexpr float kLightLift = 0.75f;

// Orientation is written first and the translation over it, then the scale, so each call replaces
// the visual's whole placement.
void place(elVisual3d& visual, const elMatrix34& orientation, const elVec3& at,
           const elVec3& scale) {
    visual.transform = orientation;
    visual.transform.translation() = at;
    visual.scale = scale;
}

// Advances time by step, back to 0 past length (a model without animation keeps 0).
float advance(float time, float step, float length) {
    // Past the length the time resets to 0 rather than carrying the remainder: with length 1, time
    // 0.9 and step 0.2 the sum 1.1 passes the length and 0 comes back.
    time += step;
    return length > 0.0f && time > length ? 0.0f : (length > 0.0f ? time : 0.0f);
}

}  // namespace

float gaWorldVisuals::animationLength(const char* model) {
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (device == nullptr) return 0.0f;
    // The model is loaded before the device is asked for its length.
    device->loadModel(elModelResource(model), 0);
    return device->getModelAnimationLength(elModelResource(model));
}

bool gaWorldVisuals::hasView() { return gaMainView() != nullptr; }

elSSP<elVisual3d> gaWorldVisuals::makeVisual(const char* model, bool shown) {
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->model = elModelResource(model);
    visual->flags |= elVisual3d::kScaled;
    visual->visible = shown ? 1 : 0;
    // Without a main view the model is still made but is added to no view; nothing here adds it
    // later.
    if (elViewport* view = gaMainView()) view->addVisual(visual.get());
    return visual;
}

void gaWorldVisuals::dropVisual(elSSP<elVisual3d>& visual) {
    if (!visual) return;
    // The view was given the raw pointer in makeVisual, so it is taken out of the view before the
    // handle lets go. An empty handle is skipped, which lets release run over entries more than
    // once.
    if (elViewport* view = gaMainView()) view->removeVisual(visual.get());
    visual.release();
}

elVec3 gaWorldVisuals::towardCamera(const elVec3& point) {
    elViewport* const view = gaMainView();
    if (!view || !view->camera) return elVec3(0.0f, 0.0f, 1.0f);
    const elVec3 to = view->camera->position() - point;
    // A point at the camera itself has no direction, so it also falls back to +z instead of
    // normalising a zero vector.
    return to.isZero() ? elVec3(0.0f, 0.0f, 1.0f) : to.normalisedSafe();
}

elMatrix34 gaWorldVisuals::facingCamera() {
    elMatrix34 m;
    elViewport* const view = gaMainView();
    if (!view || !view->camera) return m;
    const elMatrix34& eye = view->camera->transform;
    // Negating the camera's first and third rows and keeping the second turns its frame half a
    // turn about the second axis, so the result faces back at the camera. Without a view or camera
    // the default-constructed matrix comes back.
    m.rows[0] = -eye.rows[0];
    m.rows[1] = eye.rows[1];
    m.rows[2] = -eye.rows[2];
    return m;
}

void gaWorldVisuals::build(gaLevelWorld& world) {
    // Drops any earlier set first, so building again for a new level leaves no old models in the
    // view.
    release();
    for (size_t i = 0; i < world.objects.size(); ++i) {
        const gaLevelObject& object = *world.objects[i];
        const bool shown = object.type == gaLevelObject::kMeteor ||
                           object.type == gaLevelObject::kMine ||
                           object.type == gaLevelObject::kForceFieldNode ||
                           object.type == gaLevelObject::kTutorialMarker;
        // Every other type, and any object that names no model, gets no entry here.
        if (!shown || object.model.empty()) continue;
        ObjectModel entry;
        // The index in world.objects is kept, not a pointer; update looks the object up again with
        // it.
        entry.object = static_cast<int32_t>(i);
        // Made hidden; the first update decides from the object whether it shows.
        entry.visual = makeVisual(object.lowerModel().c_str(), false);
        // Mines and force-field nodes are lit by the suns near them.
        if (object.isMine() || object.type == gaLevelObject::kForceFieldNode)
            entry.visual->shader = new elVisualShader();
        if (const auto* mine = dynamic_cast<const gaObjectMine*>(&object)) {
            const char* light =
                mine->highDetailLight ? "be/mines/mineslighthd" : "be/mines/mineslight";
            entry.light = makeVisual(light, false);
            // A light without animation still blinks, once a second at rest.
            entry.lightLength = std::max(animationLength(light), 1.0f);
            // The light's animation follows the time the mine gives it.
            entry.light->flags &= static_cast<uint8_t>(~elVisual3d::kOwnTimes);
        }
        objects_.push_back(std::move(entry));
    }
    for (size_t i = 0; i < world.blackHoles.size(); ++i) {
        HoleModel entry{static_cast<int32_t>(i), {}};
        // Black holes are shown from the start: update only places their three spheres and never
        // hides them.
        for (int k = 0; k < 3; ++k) entry.spheres[k] = makeVisual(kHoleModels[k], true);
        holes_.push_back(std::move(entry));
    }
    const float chargeLength = animationLength(kChargeModel);
    for (size_t i = 0; i < world.energyLinks.size(); ++i) {
        gaEnergyLink& link = *world.energyLinks[i];
        // The beam and its segments start shown exactly when the link is on, and update keeps that
        // in step.
        LinkModel entry{static_cast<int32_t>(i), makeVisual(kBeamModel, link.on != 0), {}, {}};
        // Segments about two units long; a beam shorter than two has none.
        const auto count = link.noPass ? static_cast<int32_t>(link.length * 0.5f) : 0;
        // A no-pass link 5 units long gets 2 segments; one 1.9 long gets none.
        for (int32_t s = 0; s < count; ++s)
            entry.segments.push_back(makeVisual(kSegmentModel, link.on != 0));
        for (elSSP<elVisual3d>& charge : entry.charges) {
            // Both end sparks start hidden, and update sets their frame from link.chargeTime, so
            // their own clock is switched off.
            charge = makeVisual(kChargeModel, false);
            charge->flags &= static_cast<uint8_t>(~elVisual3d::kOwnTimes);
        }
        // The spark animation's length is stored on the link; this is the only write build makes
        // into the world's links.
        link.chargeLength = chargeLength;
        links_.push_back(std::move(entry));
    }
    suns_.build(world);
    readout_.build(world);
    bodies_.build(world);
    // One update at the end places every model before it is first drawn.
    update(world);
}

void gaWorldVisuals::update(const gaLevelWorld& world) {
    suns_.update(world);
    readout_.update(world);
    bodies_.update(world);
    const float dt = gaGame::scaledStepTime;
    const elMatrix34 upright;
    for (ObjectModel& entry : objects_) {
        // An index past the end of the list, as after the world was refilled with fewer objects,
        // finds no object; its model is hidden and left where it was.
        const bool known = entry.object < static_cast<int32_t>(world.objects.size());
        const gaLevelObject* object = known ? world.objects[size_t(entry.object)].get() : nullptr;
        bool shown = object != nullptr && object->isActive();
        // On top of being active, meteors show only once triggered, and markers only while their
        // model is wanted.
        if (const auto* meteor = dynamic_cast<const gaObjectMeteor*>(object))
            shown = shown && meteor->triggered;
        if (const auto* marker = dynamic_cast<const gaObjectTutorialMarker*>(object))
            shown = shown && marker->modelShown;
        entry.visual->visible = shown ? 1 : 0;
        // A mine's light shows exactly when its mine does.
        if (entry.light) entry.light->visible = entry.visual->visible;
        if (object == nullptr) continue;
        const float r = object->getRadius();
        place(*entry.visual, upright, object->position, elVec3(r, r, r));
        // Only mines and force-field nodes got a shader in build, so only they take sun lighting.
        if (entry.visual->shader) gaSunLighting::apply(world, *object, *entry.visual->shader);
        const auto* mine = dynamic_cast<const gaObjectMine*>(object);
        if (!entry.light || mine == nullptr) continue;
        // The light blinks faster as the count runs down.
        const float length = entry.lightLength;
        // blinkRate scales the step, so a mine with rate 2 runs its blink twice as fast.
        // lightLength is at least 1, so the division below never meets 0.
        entry.lightTime = advance(entry.lightTime, mine->blinkRate * dt, length);
        entry.light->setAnimationFrame(entry.lightTime * 30.0f);
        // glow runs as one cosine over a blink: 1 at its start, giving alpha 60 + 195 = 255, and 0
        // halfway, giving alpha 60.
        const float glow = 0.5f + 0.5f * std::cos(entry.lightTime / length * kTwoPi);
        entry.light->alpha = static_cast<uint8_t>(60.0f + 195.0f * glow);
        // The light is lifted 0.75 radii toward the camera: for a mine of radius 2 that is 1.5
        // units in front of its centre.
        place(*entry.light, upright,
              object->position + towardCamera(object->position) * r * kLightLift, elVec3(r, r, r));
    }
    for (HoleModel& entry : holes_) {
        // An entry whose hole is no longer in the list keeps its last place.
        if (entry.hole >= static_cast<int32_t>(world.blackHoles.size())) continue;
        const gaBlackHole& hole = *world.blackHoles[size_t(entry.hole)];
        const float radii[3] = {hole.innerRadius, hole.middleRadius, hole.outerRadius};
        for (int k = 0; k < 3; ++k)
            place(*entry.spheres[k], upright, hole.position, elVec3(radii[k], radii[k], radii[k]));
    }
    for (LinkModel& entry : links_) {
        if (entry.link >= static_cast<int32_t>(world.energyLinks.size())) continue;
        const gaEnergyLink& link = *world.energyLinks[size_t(entry.link)];
        const elVec3 up(0.0f, 0.0f, 1.0f);
        const elVec3 d = link.frame.rows[2];
        // The beam models lie along their x axis: x runs back along the beam, z up.
        elMatrix34 beam;
        // The model's x runs along -d, its y along d × up and its z along up; d is the third row
        // of the link's frame.
        beam.rows[0] = -d;
        elVec3::crossTo(d, up, beam.rows[1]);
        beam.rows[2] = up;
        const float across = link.width / kBeamModelWidth;
        const bool on = link.on != 0;
        entry.beam->visible = on ? 1 : 0;
        // A link 6 long and 0.4 wide scales the beam by (3, 2, 1).
        place(*entry.beam, beam, link.centre, elVec3(link.length / kBeamModelLength, across, 1.0f));
        const elVec3 pa = link.nodeA->position;
        // The segments split the length evenly; with no segments the loop body, and its division
        // by count, never runs.
        const float count = static_cast<float>(entry.segments.size());
        for (size_t s = 0; s < entry.segments.size(); ++s) {
            const float piece = link.length / count;
            entry.segments[s]->visible = on ? 1 : 0;
            // Each segment is centred on its own piece: length 5 with 2 segments gives pieces of
            // 2.5, centred 1.25 and 3.75 from node A.
            place(*entry.segments[s], beam, pa + d * ((static_cast<float>(s) + 0.5f) * piece),
                  elVec3(piece / kBeamModelLength, across, 1.0f));
        }
        // The sparks stand just outside each node, facing the other end.
        const float r = link.nodeA->getRadius();
        // fromA points x along the beam toward node B. fromB negates x and y, a half turn about
        // up, so the spark at B faces back toward A.
        elMatrix34 fromA;
        fromA.rows[0] = d;
        elVec3::crossTo(up, d, fromA.rows[1]);
        fromA.rows[2] = up;
        elMatrix34 fromB = fromA;
        fromB.rows[0] = -fromA.rows[0];
        fromB.rows[1] = -fromA.rows[1];
        // Node A's radius sets the gap at both ends.
        place(*entry.charges[0], fromA, pa + d * r, elVec3(1.0f, 1.0f, 1.0f));
        place(*entry.charges[1], fromB, link.nodeB->position - d * r, elVec3(1.0f, 1.0f, 1.0f));
        for (elSSP<elVisual3d>& charge : entry.charges) {
            // Both sparks show only while the link charges, and they share one frame from the
            // link's charge time.
            charge->visible = link.charging ? 1 : 0;
            charge->setAnimationFrame(link.chargeTime * 30.0f);
        }
    }
}

void gaWorldVisuals::release() {
    // Every model leaves the view and the helpers release theirs before the lists are cleared, so
    // empty() is true afterwards.
    for (ObjectModel& entry : objects_) {
        dropVisual(entry.visual);
        dropVisual(entry.light);
    }
    for (HoleModel& entry : holes_) {
        for (elSSP<elVisual3d>& sphere : entry.spheres) dropVisual(sphere);
    }
    for (LinkModel& entry : links_) {
        dropVisual(entry.beam);
        for (elSSP<elVisual3d>& segment : entry.segments) dropVisual(segment);
        for (elSSP<elVisual3d>& charge : entry.charges) dropVisual(charge);
    }
    suns_.release();
    readout_.release();
    bodies_.release();
    objects_.clear();
    holes_.clear();
    links_.clear();
}
