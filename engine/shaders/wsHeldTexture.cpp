/*
 * Keeps one texture record usable by holding, beside it, the texture set that owns it, and keeps a
 * counted reference to the shader sources' effect texture 0. load finds a set and a record and
 * hands both to take, which either holds the pair or releases everything held before; texture
 * reads the device texture through the record at each call.
 */
#include "engine/shaders/wsHeldTexture.h"

#include <utility>

#include "engine/graphics/wsTextureRecord.h"
#include "engine/shaders/wsShaderSources.h"
#include "platform/graphics/pfTexture.h"

void wsHeldTexture::take(wsTextureSetHandle set, wsTextureRecord* record) {
    if (!record || !set.isLoaded()) {
        release();
        return;
    }
    set_ = std::move(set);
    record_ = record;
}

bool wsHeldTexture::load(const char* path, const char* name) {
    wsTextureSetHandle set(elTextureResource(path), false);
    wsTextureRecord* record = nullptr;
    if (set.isLoaded()) record = name ? set->findTexture(name) : set->getTexture(0);
    take(std::move(set), record);
    return held();
}

void wsHeldTexture::release() {
    record_ = nullptr;
    set_.release();
}

pfBaseTexture* wsHeldTexture::texture() const {
    return record_ ? record_->texture.load() : nullptr;
}

void wsEffectTextureReference::take() {
    // Drops any reference held before, so calling take twice does not keep two references.
    drop();
    wsShaderSources* sources = wsShaderSources::get();
    texture_ = sources ? sources->effectTexture(0) : nullptr;
    if (texture_) texture_->addRef();
}

void wsEffectTextureReference::drop() { pfSafeRelease(texture_); }
