/*
 * Builds menu pieces: text sprites in the font of a UI size class, textured sprites, one-sprite
 * buttons, the continue prompt, texture-set loading and a continue check on input device 0. Each
 * make function creates the object, sets its scale, position and draw order, and adds it to a view
 * only when one is given. The drop functions undo that and release the reference.
 */
#include "game/frontend/gaMenuBuild.h"

#include "engine/core/elStringTable.h"
#include "engine/core/elWideText.h"
#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/presentation/gaUILayeredItem.h"
#include "game/presentation/gaUIScale.h"

namespace gaMenuBuild {

elSSP<elVisual2d> make(elViewport* target, const char16_t* text, int32_t sizeClass, float x,
                       float y, int32_t hAlign, int32_t vAlign, float wrapWidth, elVec2* laidOut) {
    elSSP<elVisual2d> sprite(new elVisual2d());
    const elVec2 scale = gaUIScale::getVec2();
    elVec2 size;
    if (const elUIFont* font = gaUIScale::getFont(sizeClass)) {
        // Text is laid out at the origin and moved afterwards with setPosition; a null text is
        // laid out as empty. Without a font, the sprite is still made and the size stays zero.
        font->layoutText(size, text != nullptr ? text : u"", sprite.get(), nullptr, elVec2(0, 0),
                         hAlign, vAlign, wrapWidth, -1.0f, 0.0f, 0.0f);
    }
    sprite->setScale(scale.x, scale.y);
    sprite->setPosition(x, y);
    sprite->drawOrder = 10;
    // Both axes use the vertical scale: a 200 by 40 layout at a vertical scale of 0.75 reports 150
    // by 30.
    if (laidOut != nullptr) *laidOut = elVec2(size.x * scale.y, size.y * scale.y);
    if (target != nullptr) target->addVisual(sprite.get());
    return sprite;
}

elVisual2d* sprite(const char* textureSet, const char* texture, int32_t anchor, int32_t drawOrder,
                   float x, float y, float scaleX, float scaleY) {
    // Returns a raw new sprite; the caller takes ownership.
    auto* made = new elVisual2d(elTextureResource(textureSet), elTextureResource(texture));
    made->anchor = anchor;
    made->drawOrder = drawOrder;
    made->setPosition(x, y);
    made->setScale(scaleX, scaleY);
    return made;
}

elSSP<elVisual2d> makeImage(elViewport* target, const char* textureSet, const char* texture,
                            float x, float y, float scale, int32_t drawOrder) {
    // Anchor kind 4 with one scale for both axes.
    elSSP<elVisual2d> made(sprite(textureSet, texture, 4, drawOrder, x, y, scale, scale));
    if (target != nullptr) target->addVisual(made.get());
    return made;
}

elSSP<gaUILayeredItem> makeItem(elViewport* target, const char* textureSet, const char* texture,
                                float x, float y, int32_t id, bool glitch) {
    elSSP<gaUILayeredItem> item(new gaUILayeredItem(textureSet, texture, glitch, 10));
    item->setPosition(x, y);
    item->id = id;
    // breathing lets the item take taps and hover in gaMenu, and menuFlag lets key and pad
    // navigation land on it.
    item->breathing = true;
    item->menuFlag = true;
    if (target != nullptr) item->addToViewport(target);
    return item;
}

void drop(elViewport* target, elSSP<elVisual2d>& visual) {
    // The reference is released even without a view; the view is touched only when both are
    // present.
    if (visual && target != nullptr) target->removeVisual(visual.get());
    visual.release();
}

void drop(elViewport* target, elSSP<gaUILayeredItem>& item) {
    if (item && target != nullptr) item->removeFromViewport(target);
    item.release();
}

void loadTextureSets(std::initializer_list<const char*> sets) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr) return;
    // A missing graphics device loads nothing.
    for (const char* set : sets) device->loadTextureSet(elTextureResource(set), 0);
}

void unloadTextureSets(std::initializer_list<const char*> sets) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device == nullptr) return;
    for (const char* set : sets) device->unloadTextureSet(elTextureResource(set));
}

bool isContinuePressed() {
    elInputManager* input = elInputManager::getInstance();
    elInputDevice* device = input != nullptr ? input->getDevice(0) : nullptr;
    if (device == nullptr) return false;
    // Only new presses count, not held buttons.
    return device->isPressed(1) || device->isPressed(2) || device->isPressed(0x10);
}

void makePrompt(elViewport* target, bool pad, int32_t sizeClass, float x, float y, float wrapWidth,
                elSSP<elVisual2d>& textSprite, elSSP<elVisual2d>& glyphs) {
    char16_t prompt[256];
    const char16_t* source = text(pad ? "TapToContinue_Gamepad" : "TapToContinue");
    size_t n = 0;
    // Copies at most 255 characters and always terminates, so a 300-character text keeps its first
    // 255. replaceButtonCodes then edits the copy, not the table's text.
    for (; n + 1 < 256 && source[n] != u'\0'; ++n) prompt[n] = source[n];
    prompt[n] = u'\0';
    replaceButtonCodes(prompt);
    textSprite = new elVisual2d();
    glyphs = new elVisual2d();
    const elVec2 scale = gaUIScale::getVec2();
    const elVec2 offset = gaUIScale::getTextOffset(sizeClass);
    elVec2 size;
    if (const elUIFont* font = gaUIScale::getFont(sizeClass)) {
        font->layoutText(size, prompt, textSprite.get(), glyphs.get(), elVec2(0, 0),
                         elUIFont::kCentre, elUIFont::kMiddle, wrapWidth, -1.0f, offset.x,
                         offset.y);
    }
    // The text and glyph sprites share the same scale, position and draw order, so they stay
    // aligned.
    for (elVisual2d* sprite : {textSprite.get(), glyphs.get()}) {
        sprite->setScale(scale.x, scale.y);
        sprite->setPosition(x, y);
        sprite->drawOrder = 10;
        if (target != nullptr) target->addVisual(sprite);
    }
}

const char16_t* text(const char* key) {
    const elStringTable* strings = elStringTable::getInstance();
    return strings != nullptr ? strings->getText(key) : u"(ERROR)";
}

}  // namespace gaMenuBuild
