/*
 * Keeps one 3D visual for each drawn object of a level world and one for the ship, keyed by the
 * object's index in the world and a rock index. build releases the old entries and adds visuals in
 * world order: each belt's rocks, the object kinds not drawn elsewhere, and finally the ship.
 * update looks each entry's object up again by index, then poses, scales, shows or hides it, and
 * lights planets and rocks by the suns. release removes every visual from the main view and
 * empties the list; the destructor calls it too.
 */
#include "game/player/gaLevelModels.h"

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual3d.h"
#include "game/core/gaGame.h"
#include "game/player/gaAsteroidBelt.h"
#include "game/player/gaShip.h"
#include "game/world/gaLevelWorld.h"
#include "game/world/gaSunLighting.h"

namespace {

elSSP<elViewport> mainView() {
    gaGame* game = gaGame::instance();
    // The main view is the game's view 0; with no game it is empty and visuals are not added to
    // it.
    return game != nullptr ? game->getView(0) : elSSP<elViewport>();
}

}  // namespace

// The model's hub axis (+z) goes up out of the level's plane, along the object's y row; the
// axes are mapped keeping the turn proper, so the faces keep their winding.
elMatrix34 gaLevelModels::modelPose(const elMatrix34& facing) {
    elMatrix34 pose = facing;
    // The rows are mapped as x = −x, y = z, z = y. The swap alone would flip handedness and the
    // negation flips it back, so the turn stays proper; the translation row is copied unchanged.
    pose.rows[0] = -facing.rows[0];
    pose.rows[1] = facing.rows[2];
    pose.rows[2] = facing.rows[1];
    return pose;
}

std::string gaLevelModels::chooseModel(const gaLevelObject& object, const char* fallback) {
    // An object that names no model gets the fallback without the device being asked. The fallback
    // is also used when there is no device or the model is missing.
    if (object.model.empty()) return fallback;
    const std::string own = object.lowerModel();
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr || !device->modelExists(elModelResource(own.c_str()))) return fallback;
    return own;
}

void gaLevelModels::add(int32_t object, int32_t rock, const std::string& model) {
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->model = elModelResource(model.c_str());
    visual->flags |= elVisual3d::kScaled;
    entries_.push_back({object, rock, visual});
    // The entry is kept even when there is no main view to add its visual to.
    if (elSSP<elViewport> view = mainView()) view->addVisual(visual.get());
}

void gaLevelModels::build(const gaLevelWorld& world) {
    release();
    for (size_t i = 0; i < world.objects.size(); ++i) {
        const gaLevelObject& object = *world.objects[i];
        const auto index = static_cast<int32_t>(i);
        // Each rock of a belt gets its own entry (object index, rock index); the belt itself is
        // not drawn.
        if (const auto* belt = dynamic_cast<const gaAsteroidBelt*>(&object)) {
            for (size_t r = 0; r < belt->asteroids.size(); ++r) {
                add(index, static_cast<int32_t>(r),
                    chooseModel(*belt->asteroids[r], "asteroid/asteroid"));
            }
        } else if (!object.isStation() && !object.isMeteor() && !object.isMine() &&
                   object.type != gaLevelObject::kForceFieldNode &&
                   object.type != gaLevelObject::kBlackHole &&
                   object.type != gaLevelObject::kTutorialMarker) {
            // Those kinds bring their own models with the world's visuals (stations their
            // own two parts).
            add(index, -1, chooseModel(object, "sphere/sphere"));
        }
    }
    // The ship is always the last entry, keyed (-1, -1).
    add(-1, -1, "ship/ship");
}

void gaLevelModels::update(const gaLevelWorld& world, const gaShip& ship) {
    for (Entry& entry : entries_) {
        elVisual3d& visual = *entry.visual;
        const gaLevelObject* object = nullptr;
        if (entry.object < 0) {
            visual.transform = modelPose(ship.transform);
            visual.scale = elVec3(kShipLength, kShipLength, kShipLength);
            visual.visible = ship.state != gaShip::kExploding && ship.state != gaShip::kOut;
            continue;
        }
        // An index beyond the world's current list leaves the object null, so its visual is hidden
        // rather than pointing at a freed object.
        if (entry.object < static_cast<int32_t>(world.objects.size())) {
            object = world.objects[static_cast<size_t>(entry.object)].get();
        }
        if (object != nullptr && entry.rock >= 0) {
            const auto* belt = dynamic_cast<const gaAsteroidBelt*>(object);
            const bool has =
                belt != nullptr && entry.rock < static_cast<int32_t>(belt->asteroids.size());
            // The rock index is checked against the belt's current count, and an object that is no
            // longer a belt yields null.
            object = has ? belt->asteroids[static_cast<size_t>(entry.rock)].get() : nullptr;
        }
        visual.visible = object != nullptr && object->isActive() ? 1 : 0;
        if (object == nullptr) continue;
        // The transform is rebuilt from scratch: rocks take their spin about z, then every object
        // is moved to its position and scaled evenly by its radius.
        visual.transform.setIdentity();
        if (const auto* rock = dynamic_cast<const gaAsteroid*>(object)) {
            visual.transform = elMatrix34::fromRotationZ(rock->spinAngle);
        }
        visual.transform.translation() = object->position;
        const float r = object->getRadius();
        visual.scale = elVec3(r, r, r);
        // Planets and rocks are lit by the suns near them.
        if (object->isPlanet() || object->asteroid) {
            // The shader is made on first need and then reused for later steps.
            if (!visual.shader) visual.shader = new elVisualShader();
            gaSunLighting::apply(world, *object, *visual.shader);
        }
    }
}

const elVisual3d* gaLevelModels::visualOf(int32_t object, int32_t rock) const {
    for (const Entry& entry : entries_) {
        // The search is linear and returns the first match; the ship is found with (-1, -1).
        if (entry.object == object && entry.rock == rock) return entry.visual.get();
    }
    return nullptr;
}

void gaLevelModels::release() {
    elSSP<elViewport> view = mainView();
    for (Entry& entry : entries_) {
        if (view) view->removeVisual(entry.visual.get());
    }
    entries_.clear();
}
