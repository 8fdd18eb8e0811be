/*
 * Runs a tutorial marker set from a level-script entry. Each update calls the level script's
 * "targetReached" with the marker's name while the ship touches it. It shows the model only while
 * no pad is in use. Unless the tutorial manager targets the marker, its position is chosen by the
 * player's thrust setting.
 */
#include "game/world/gaObjectTutorialMarker.h"

#include "game/core/gaInputManager.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaWorldShip.h"

gaObjectTutorialMarker::gaObjectTutorialMarker(const elScriptValue& entry, gaLevelReader& reader,
                                               int32_t markerType, int32_t index) {
    type = markerType;
    readParameters(entry, reader, false, -1.0f, 0, index);
    // PosInverted defaults to the start position, so a marker without it stays put either way.
    invertedPosition = reader.vector(entry, "PosInverted", startPosition);
}

void gaObjectTutorialMarker::update() {
    gaLevelObject::update();
    const gaWorldShip* ship = gaWorldShip::get();
    // The call comes on every step of contact, not once.
    if (active && ship != nullptr && ship->touches(*this)) {
        gaScriptArgs args;
        args.addString(name.c_str());
        callScriptFunction(*gaLevelScriptHost::instance(), "targetReached", &args, nullptr);
    }
    const gaInputManager* input = gaInputManager::instance();
    modelShown = active && (input == nullptr || input->padMode == 0);
    // A message pointing at the marker places it itself.
    const gaTutorialManager* tutorials = gaTutorialManager::get();
    if (tutorials != nullptr && tutorials->isTargeted(this)) return;
    const bool inverted = input != nullptr && input->invertThrust != 0;
    // Position is set again each step, so changing the thrust setting moves the marker at once.
    position = inverted ? invertedPosition : startPosition;
}
