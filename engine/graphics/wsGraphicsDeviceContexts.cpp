// The visual-context factory: every visual the frame builder meets gets the render context of
// its kind, made again when what the context was built for has changed.
#include <new>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/elVisual2d.h"
#include "engine/scene/elVisual3d.h"
#include "engine/scene/elVisualCustom.h"
#include "engine/scene/elVisualDecal.h"
#include "engine/scene/elVisualFlare.h"
#include "engine/scene/elVisualLight.h"
#include "engine/scene/elVisualParticles.h"
#include "engine/scene/wsCustomContext.h"
#include "engine/scene/wsDecalContext.h"
#include "engine/scene/wsLightContext.h"
#include "engine/scene/wsParticleContext.h"
#include "engine/scene/wsPostFxFlareContext.h"
#include "engine/scene/wsVisual2dContext.h"
#include "engine/scene/wsVisual3dContext.h"

namespace {

// A new context is made when there is none or its model token differs from the visual's.
// setContext is given the result even when allocation fails, and the function then stops before
// any extra contexts are touched.
void createModelContext(elVisual3d& visual) {
    auto* context = static_cast<wsVisual3dContext*>(visual.context.get());
    if (!context || !(context->model == visual.model)) {
        context = new (std::nothrow) wsVisual3dContext(visual.model, &visual, 0, 0, 0);
        visual.setContext(context);
        if (!context) return;
        context->prepareMaterials();
    }
    // Without a model description, no shadow or third contexts are added, but the main context
    // made above is kept.
    const elVisual3d::modelDescription* description = visual.modelInfo.get();
    if (!description) return;
    elSSP<wsVisual3dContext>* extra = context->extraContexts;
    const elModelResource* shadows = description->shadowModels;
    // Each extra slot is filled only while it is empty, so repeated calls leave existing shadow
    // contexts in place. A context remade for a new model starts with its own slots.
    if (shadows[0].isValid() && !extra[0])
        extra[0] = new (std::nothrow) wsVisual3dContext(shadows[0], &visual, 1, 0, 0);
    if (shadows[1].isValid() && !extra[1]) {
        extra[1] = new (std::nothrow) wsVisual3dContext(shadows[1], &visual, 0, 1, 0);
        // Only the second shadow context is given the main context as its owner.
        if (extra[1]) extra[1]->setOwner(context);
    }
    if (description->thirdEnabled && !extra[2])
        extra[2] = new (std::nothrow) wsVisual3dContext(description->thirdModel, &visual, 1, 0, 1);
}

// The shadow proxy of built geometry: once made, kept while the context lives.
void addGeometryProxy(wsCustomContextBase& context, const elVisualGeometry& visual) {
    // If allocation fails, the proxy stays null, so the next call for this context tries again.
    if (!visual.shadowModel.isValid() || context.shadowProxy) return;
    context.shadowProxy =
        new (std::nothrow) wsVisual3dContext(visual.shadowModel, nullptr, 0, 1, 0);
    if (context.shadowProxy) context.shadowProxy->setOwner(&context);
}

void createParticleContext(elVisualParticles& visual) {
    auto* context = static_cast<wsParticleContext*>(visual.context.get());
    // Only the texture pack is compared. A change of texture alone keeps the old context, which
    // was built with the previous texture.
    if (!context || !(context->packName == visual.texturePack)) {
        context = new (std::nothrow) wsParticleContext(visual.texturePack, &visual, visual.texture);
        visual.setContext(context);
        if (!context) return;
    }
    addGeometryProxy(*context, visual);
}

void createCustomContext(elVisualCustom& visual) {
    auto* context = static_cast<wsCustomContext*>(visual.context.get());
    // Nothing is compared here, unlike particles, so a context is made only when the visual has
    // none.
    if (!context) {
        context = new (std::nothrow) wsCustomContext(&visual);
        visual.setContext(context);
        if (!context) return;
    }
    addGeometryProxy(*context, visual);
}

void createDecalContext(elVisualDecal& visual) {
    auto* context = static_cast<wsDecalContext*>(visual.context.get());
    // The texture set name is the only test. When there is no context or the name differs, a new
    // context replaces the old one, and a failed allocation is still passed to setContext.
    if (context && context->textureSetName == visual.textureSet) return;
    visual.setContext(new (std::nothrow) wsDecalContext(&visual));
}

void createFlareContext(elVisualFlare& visual) {
    auto* context = static_cast<wsPostFxFlareContext*>(visual.context.get());
    if (context && context->textureSetName == visual.textureSet) return;
    visual.setContext(new (std::nothrow) wsPostFxFlareContext(visual.textureSet, &visual));
}

void createSpriteContext(elVisual2d& visual) {
    auto* context = static_cast<wsVisual2dContext*>(visual.context.get());
    // Both the set name and the texture name must match to keep the context; a mismatch in either
    // remakes it.
    if (context && context->textureSetName == visual.textureSet &&
        context->textureName == visual.texture)
        return;
    visual.setContext(new (std::nothrow) wsVisual2dContext(visual.textureSet, &visual));
}

}  // namespace

void wsGraphicsDevice::createVisualContext(elVisual* visual, int32_t layer) {
    // The dispatch uses the type code with static casts, so the code must match the visual's real
    // class. Codes not listed do nothing.
    if (!visual) return;
    switch (visual->type) {
        case kVisualModel: createModelContext(static_cast<elVisual3d&>(*visual)); break;
        case kVisualSprite: createSpriteContext(static_cast<elVisual2d&>(*visual)); break;
        case kVisualParticles:
            createParticleContext(static_cast<elVisualParticles&>(*visual));
            break;
        case kVisualDecal: createDecalContext(static_cast<elVisualDecal&>(*visual)); break;
        case kVisualFlare: createFlareContext(static_cast<elVisualFlare&>(*visual)); break;
        case kVisualLight:
            // A light gets its context only once; later changes to the light never remake it.
            if (!visual->context)
                visual->setContext(new (std::nothrow)
                                       wsLightContext(static_cast<elVisualLight*>(visual)));
            break;
        case kVisualCustom: createCustomContext(static_cast<elVisualCustom&>(*visual)); break;
        case kVisualGroup:
            // Each child of a group is handled recursively with the same layer, so nested groups
            // are walked to any depth.
            for (const elSSP<elVisual>& child : static_cast<elVisualGroup*>(visual)->children)
                createVisualContext(child.get(), layer);
            break;
        default: break;
    }
}
