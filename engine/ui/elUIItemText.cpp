/*
 * Wraps one laid-out text in up to two sprites: one for the font's glyphs and one for its fallback
 * glyphs when the font has a usable fallback. Every transform, colour, visibility and view call on
 * the base item is passed to each sprite that exists, through forSprites. Whenever the text is
 * set, the font lays it out into size and into the sprites. An optional live-edit link shares the
 * text as a 256-byte UTF-8 buffer whose address names the parameter, so the buffer is sized once
 * and never resized afterwards.
 */
#include "engine/ui/elUIItemText.h"

#include <cstring>
#include <utility>

#include "engine/core/elMath.h"
#include "engine/core/elStringTable.h"
#include "engine/core/elWideText.h"
#include "engine/ui/elUIManager.h"

namespace {

using elMath::kDegreesToRadians;
// 180 divided by pi, the inverse of kDegreesToRadians.
constexpr float kRadiansToDegrees = 57.29578f;
// The text as the live-edit link shows it: UTF-8, with room for the longest word the tool sends.
constexpr size_t kLinkTextBytes = 256;

}  // namespace

elUIItemText::elUIItemText(const std::u16string& text, float x, float y, elUIFont* font,
                           int32_t hAlign, int32_t vAlign, float wrapWidth, bool flip,
                           float lineSpacing, bool focusable, elLink* link)
    : elUIItem(kUIItemText, x, y, 0.0f, 0.0f),
      font(font),
      hAlign(hAlign),
      vAlign(vAlign),
      wrapWidth(wrapWidth),
      lineSpacing(lineSpacing) {
    // With no players in the mask, the item takes no pointer input until its owner sets one.
    playerMask = 0;
    flags &= ~elUIItemFlag::enabled;
    flags = focusable ? flags | elUIItemFlag::focusable : flags & ~elUIItemFlag::focusable;
    textSprite = new elVisual2d();
    const elUIFont* fallback = font ? font->getFallbackFont() : nullptr;
    // The button sprite exists only when the font has a fallback with a valid texture set; every
    // later use goes through forSprites or a null check, so it may stay null.
    if (fallback && fallback->getTextureSet().isValid()) buttonSprite = new elVisual2d();
    if (font) {
        // Layout writes the block's size into size and fills the sprites' glyph children at (x,
        // y); without a font, size keeps the 0 by 0 the base was given.
        font->layoutText(size, text.c_str(), textSprite.get(), buttonSprite.get(), elVec2(x, y),
                         hAlign, vAlign, wrapWidth, lineSpacing, 0.0f, 0.0f);
    }
    // Flipping runs after layout because it edits the glyph children that layout made.
    if (flip) flipGlyphs();
    this->text = text;
    if (link) {
        this->link = link;
        // The buffer gets its full size before its address is handed to the link and never changes
        // size afterwards, so the address the link keeps stays the same until the destructor
        // removes it.
        linkText.assign(kLinkTextBytes, '\0');
        wideToUtf8(text, linkText.data(), linkText.size());
        // The capacity given is the buffer's full 256 bytes; onLinkParamChanged reads at most
        // param.capacity bytes back.
        link->addParam(linkText.data(), elLinkParamType::kString, "Text", linkText.size());
    }
}

elUIItemText::~elUIItemText() {
    // Parameters are removed by the same buffer address they were added with.
    if (link) link->removeParams(linkText.data());
    forSprites([this](elVisual2d& sprite) {
        // Only a view the item is attached to holds the sprites; with no view, nothing is removed.
        if (view) view->removeVisual(&sprite);
    });
}

elSSP<elUIItemText> elUIItemText::createFromKey(const char* key, float x, float y, int32_t vAlign,
                                                float wrapWidth, float lineSpacing) {
    const elUIManager* ui = elUIManager::get();
    // Font slot 1 is used; no UI manager or an empty slot gives no item.
    const elSSP<elUIFont> font = ui ? ui->getFont(1) : elSSP<elUIFont>();
    if (!font) return {};
    const elStringTable* table = elStringTable::getInstance();
    // Without a string table the text is " " for a non-empty key and "" for a null or empty key; a
    // null from the table also becomes "" below.
    const char16_t* found = table ? table->getText(key) : (key && key[0] ? u" " : u"");
    elSSP<elUIItemText> item(new elUIItemText(found ? found : u"", x, y, font.get(),
                                              elUIFont::kCentre, vAlign, wrapWidth, false,
                                              lineSpacing, false, nullptr));
    // A null key is stored as the empty string.
    item->key = key ? key : "";
    return item;
}

void elUIItemText::setText(const std::u16string& newText) {
    if (font) {
        // Relayout uses the current position, not the constructor's x and y, so a moved item keeps
        // its place.
        font->layoutText(size, newText.c_str(), textSprite.get(), buttonSprite.get(), position,
                         hAlign, vAlign, wrapWidth, lineSpacing, 0.0f, 0.0f);
    }
    text = newText;
    // Keeps the link's copy in step with text set from code; linkText is non-empty only when a
    // link was given.
    if (!linkText.empty()) wideToUtf8(text, linkText.data(), linkText.size());
}

void elUIItemText::flipGlyphs() {
    forSprites([](elVisual2d& sprite) {
        // Each glyph is a child in a linked list; swapping uvRect[1] with uvRect[3] twice restores
        // the glyph, so calling flipGlyphs again undoes it.
        for (elVisual2d::child* c = sprite.children.get(); c; c = c->next.get())
            std::swap(c->uvRect[1], c->uvRect[3]);
    });
}

int32_t elUIItemText::getAnchor() const {
    // The anchor is a 3x3 grid index, with the row set by the vertical and the column by the
    // horizontal alignment: hAlign 1 and vAlign 2 give 7; any alignment outside 0 to 2 gives 0.
    if (hAlign < 0 || hAlign > 2 || vAlign < 0 || vAlign > 2) return 0;
    return 3 * vAlign + hAlign;
}

void elUIItemText::setVisible(bool visible) {
    elUIItem::setVisible(visible);
    forSprites([visible](elVisual2d& sprite) { sprite.setVisible(visible); });
}

void elUIItemText::setColour(const elVec4& c) {
    elUIItem::setColour(c);
    // Only the text sprite takes the colour; the button glyphs keep theirs. While the item is
    // disabled the sprites show the highlight colour, so the new colour waits for enterNormal.
    if (!isDisabled() && textSprite) textSprite->colour = c;
}

void elUIItemText::setAlpha(float alpha) {
    elUIItem::setAlpha(alpha);
    // Alpha goes to both sprites but, as with colour, not while the item is disabled.
    if (!isDisabled()) forSprites([alpha](elVisual2d& sprite) { sprite.colour.w = alpha; });
}

void elUIItemText::setHighlightColour(const elVec4& c) {
    highlightColour = c;
    // A disabled item shows the highlight colour, so a new one is shown at once.
    if (isDisabled()) setSpriteColours(c);
}

void elUIItemText::setScale(float x, float y) {
    elUIItem::setScale(x, y);
    forSprites([x, y](elVisual2d& sprite) { sprite.setScale(x, y); });
}

void elUIItemText::setScaleCentre(float x, float y) {
    elUIItem::setScaleCentre(x, y);
    // The pivot is offset from the item's local position: localPosition (100, 50) with centre (10,
    // 5) gives pivot (110, 55).
    const elVec2 point = localPosition + elVec2(x, y);
    forSprites([point](elVisual2d& sprite) {
        sprite.pivot = point;
        sprite.scaleAboutPivot = 1;
    });
}

void elUIItemText::setRotationDegrees(float degrees) {
    // Example: 90 degrees becomes about 1.5708 radians; setRotation passes it to the base and to
    // both sprites.
    rotation = degrees * kDegreesToRadians;
    setRotation(rotation);
    const float angle = rotation;
    forSprites([angle](elVisual2d& sprite) { sprite.angle = angle; });
}

void elUIItemText::setRotation(float radians) {
    elUIItem::setRotation(radians);
    forSprites([radians](elVisual2d& sprite) { sprite.angle = radians; });
}

void elUIItemText::setRotationCentre(float x, float y) {
    elUIItem::setRotationCentre(x, y);
    const elVec2 point = localPosition + elVec2(x, y);
    forSprites([point](elVisual2d& sprite) {
        sprite.rotationPoint = point;
        sprite.rotateAboutPoint = 1;
    });
}

void elUIItemText::setPlacement(elUIPlacement* newPlacement) {
    // Only the sprites take the placement; the base item's placement is not set here.
    forSprites([newPlacement](elVisual2d& sprite) { sprite.placement = newPlacement; });
}

void elUIItemText::attach(elViewport* target) {
    elUIItem::attach(target);
    // Every sprite draws at the item's layer depth; with a null target the sprites only take the
    // draw order.
    const int32_t layer = layerDepth();
    forSprites([layer, target](elVisual2d& sprite) {
        sprite.drawOrder = layer;
        if (target) target->addVisual(&sprite);
    });
}

void elUIItemText::detach() {
    // The glyphs stay: the sprites leave the view but live on for the next attach.
    forSprites([this](elVisual2d& sprite) {
        if (view) view->removeVisual(&sprite);
    });
    // The base detach runs last because the sprite removal above reads view.
    elUIItem::detach();
}

void elUIItemText::updateLayout() {
    elUIItem::updateLayout();
    // The base computes position first; the sprites then move to it.
    const elVec2 at = position;
    forSprites([at](elVisual2d& sprite) { sprite.position = at; });
}

void elUIItemText::setSpriteColours(const elVec4& c) {
    forSprites([c](elVisual2d& sprite) { sprite.colour = c; });
}

void elUIItemText::enterNormal() {
    elUIItem::enterNormal();
    setSpriteColours(colour);
}

void elUIItemText::enterFocused(bool force) {
    elUIItem::enterFocused(force);
    // A focus colour whose red is below 0 means none, so the sprites keep their colours.
    if (focusColour.x >= 0.0f) setSpriteColours(focusColour);
}

void elUIItemText::enterDisabled() {
    elUIItem::enterDisabled();
    // The disabled look is the highlight colour set through setHighlightColour.
    setSpriteColours(highlightColour);
}

bool elUIItemText::isTextVisible() const { return textSprite && textSprite->visible; }

void elUIItemText::setFocusColour(const elVec4& c) { focusColour = c; }

// The text sprite's angle is the rotation; with no text sprite it reads 0.
float elUIItemText::getRotation() const { return textSprite ? textSprite->angle : 0.0f; }

float elUIItemText::getRotationDegrees() const { return getRotation() * kRadiansToDegrees; }

void elUIItemText::onLinkParamChanged(const elLinkParam& param) {
    // Only a string "Text" parameter with a value is taken; any other parameter is ignored here.
    if (param.name != elLinkName("Text") || param.type != elLinkParamType::kString || !param.value)
        return;
    const char* bytes = static_cast<const char*>(param.value);
    // strnlen stops at the capacity, so at most capacity bytes are read, even when the buffer
    // holds no terminator.
    setText(utf8ToWide(bytes, strnlen(bytes, param.capacity)));
}

const char* elUIItemText::getLinkTypeName() const { return ""; }

void elUIItemText::setLinkTransform(const elMatrix34& transform) {
    // The link's translation is the fourth row, and its y is negated: (20, 30, 0) becomes local
    // position (20, -30).
    localPosition = elVec2(transform.rows[3].x, -transform.rows[3].y);
    // moveSpeed is zeroed as well, and updateLayout then moves the sprites to the new place.
    moveSpeed = elVec2(0.0f, 0.0f);
    updateLayout();
}

void elUIItemText::getLinkTransform(elMatrix34& transform) const {
    // Only the translation row is written; the other rows stay as the caller had them.
    transform.rows[3] = elVec3(localPosition.x, localPosition.y, 0.0f);
}

const char* elUIItemText::getLinkFactoryName() const { return "FixME"; }
