// The renderer's end of the scene resource caches: at shutdown they are emptied, models before
// texture sets, so that the device objects they hold reach the texture queue while the device
// still exists.
#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsTextureSet.h"

void wsRenderer::releaseResourceCaches() { wsTextureSetCache::instance().forceFree(); }
