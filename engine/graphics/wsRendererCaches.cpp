// The renderer's end of the scene resource caches: at shutdown, after the game thread has ended,
// they are emptied (models before texture sets, then the others), so that the device objects
// they hold reach the texture queue while the device still exists.
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsPVS.h"
#include "engine/scene/wsTextureSet.h"

void wsRenderer::releaseResourceCaches() {
    wsModelCache::instance().forceFree();
    wsTextureSetCache::instance().forceFree();
    wsPVSCache::instance().forceFree();
    wsAnimationCache::instance().forceFree();
}
