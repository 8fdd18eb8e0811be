/*
 * When an anchor goes away, any live effects service forgets it.
 */
#include "game/core/gaEffectAnchor.h"

#include "game/core/gaLevelServices.h"

gaEffectAnchor::~gaEffectAnchor() {
    if (gaVisualEffectManager* effects = gaVisualEffectManager::get()) effects->forget(this);
}
