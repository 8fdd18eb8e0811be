/*
 * Loads one texture from a pack's batch texture file and keeps the pack handle only when that
 * texture is found.
 */
#include "engine/scene/wsEffectHelpers.h"

#include <string>

wsTextureRecord* wsLoadPackTexture(const elModelResource& pack, const elModelResource& texture,
                                   wsTextureSetHandle& handle) {
    if (!pack.isValid()) return nullptr;
    const std::string path = std::string("graphics/") + pack.getString() + "/batchTextures.brres";
    wsTextureSetHandle set(elTextureResource(path.c_str()), false);
    if (!set.isLoaded()) return nullptr;
    wsTextureRecord* found =
        texture.isValid() ? set->findTexture(texture.getString()) : set->getTexture(0);
    // On failure, set is dropped here and handle keeps whatever it held before.
    if (found) handle = std::move(set);
    return found;
}
