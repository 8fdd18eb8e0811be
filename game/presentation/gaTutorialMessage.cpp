/*
 * Builds one tutorial message from a script table: the text, its button glyphs and their drop
 * shadows, an optional image and an optional arrow, all added to the main view here and taken off
 * it in the destructor. Text and arrow screen positions are fractions of the view, while world
 * positions are projected again on every step. A message goes from showing to shown (full alpha),
 * then to hiding and done; the step that reaches done hands its callback name to the manager and
 * marks it finished, and the next step hides it and reports it can be deleted. Type 1 ends on a
 * single touch, type 2 after a countdown, and the dynamic kind also moves its image object
 * relative to the ship.
 */
#include "game/presentation/gaTutorialMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/elMatrix34.h"
#include "engine/core/elStringTable.h"
#include "engine/core/elWideFormat.h"
#include "engine/core/elWideText.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/script/elScriptValue.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaInputManager.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaShipStatus.h"
#include "game/presentation/gaHUDText.h"
#include "game/presentation/gaUIScale.h"
#include "game/world/gaLevelObject.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kFontClass = 3;
constexpr int32_t kTextLayer = 10;
constexpr int32_t kShadowLayer = 9;
constexpr int32_t kAnchorCentre = 4;
constexpr int32_t kAnchorMiddleLeft = 3;
constexpr int32_t kAnchorMiddleRight = 5;
// An arrow this long or shorter is hidden; the line's x scale is its length divided by this, so 40
// pixels give 5.
constexpr float kArrowMinimum = 8.0f;

// The main view's rectangle: its left, top, right and bottom (inclusive) edges.
struct ViewRect {
    // The edges are inclusive, so width adds one: x0 0 and x1 1023 give 1024. With no view every
    // edge is 0 and width and height are 1.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    float width() const { return right - left + 1.0f; }
    float height() const { return bottom - top + 1.0f; }
};

ViewRect mainRect() {
    ViewRect rect;
    if (const elViewport* view = gaMainView()) {
        rect.left = static_cast<float>(view->x0);
        rect.top = static_cast<float>(view->y0);
        rect.right = static_cast<float>(view->x1);
        rect.bottom = static_cast<float>(view->y1);
    }
    return rect;
}

// The point's place on the main view; false, leaving x and y alone, when it cannot be projected
// (no view, or the point lies behind the camera).
bool project(const elVec3& point, float& x, float& y, bool& inside) {
    // A missing view, camera or device fails before anything is projected.
    elViewport* view = gaMainView();
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (view == nullptr || !view->camera || device == nullptr) return false;
    // Both start as NaN and a NaN after the call counts as failure, so success needs the device to
    // have written two numbers.
    float px = std::numeric_limits<float>::quiet_NaN();
    float py = px;
    device->projectToScreen(*view->camera, point, px, py, *view);
    if (std::isnan(px) || std::isnan(py)) return false;
    x = px;
    y = py;
    const ViewRect rect = mainRect();
    // The comparisons are strict: a point exactly on an edge counts as outside.
    inside = rect.left < x && x < rect.right && rect.top < y && y < rect.bottom;
    return true;
}

// Numbers of a script's table as the message uses them: one that is not finite reads as the
// default, and one beyond what a screen or a level could use is held at that bound, so that no
// position, distance or alignment ever becomes a value the message cannot convert or place.
constexpr float kNumberLimit = 1.0e6f;

// NaN or either infinity gives the fallback; 2e7 becomes 1e6 and -3e9 becomes -1e6.
float usable(float value, float fallback) {
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, -kNumberLimit, kNumberLimit);
}

elVec2 readVec2(const elScriptValue& table, const char* key, const elVec2& fallback) {
    if (!table.hasField(key)) return fallback;
    const elScriptValue value = table.getField(key);
    // The fallback applies only when the key is absent; a present key with a non-finite component
    // reads that component as 0.
    return elVec2(usable(value.getNumberAt(0), 0.0f), usable(value.getNumberAt(1), 0.0f));
}

elVec3 readVec3(const elScriptValue& value) {
    return elVec3(usable(value.getNumberAt(0), 0.0f), usable(value.getNumberAt(1), 0.0f),
                  usable(value.getNumberAt(2), 0.0f));
}

// No presence check here: each caller tests the key first.
elVec3 readVec3(const elScriptValue& table, const char* key) {
    return readVec3(table.getField(key));
}

float readNumber(const elScriptValue& table, const char* key, float fallback) {
    return table.hasField(key) ? usable(table.getNumber(key), fallback) : fallback;
}

int32_t readInteger(const elScriptValue& table, const char* key, int32_t fallback) {
    // The cast truncates toward zero, so 1.9 gives 1 and -0.5 gives 0; the clamp to 1e6 keeps
    // every value within int32_t range.
    return static_cast<int32_t>(readNumber(table, key, static_cast<float>(fallback)));
}

std::string readString(const elScriptValue& table, const char* key, bool& present) {
    // present is true only when a non-null string came back.
    const char* text = table.hasField(key) ? table.getString(key) : nullptr;
    present = text != nullptr;
    return present ? std::string(text) : std::string();
}

// Null when the sprites' pool and the heap are exhausted: the message goes without it.
elSSP<elVisual2d> makeSprite(const char* set, const char* texture, int32_t anchor) {
    // A new sprite starts fully transparent on the text layer; add() later brings it to full alpha
    // through setAlpha.
    elSSP<elVisual2d> sprite(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
    if (!sprite) return sprite;
    sprite->anchor = anchor;
    sprite->drawOrder = kTextLayer;
    sprite->colour.w = 0.0f;
    return sprite;
}

void addToView(const elSSP<elVisual2d>& sprite) {
    if (elViewport* view = gaMainView(); view && sprite) view->addVisual(sprite.get());
}

// The pointer is released even when there is no view, so the message never keeps a sprite past
// this call.
void removeFromView(elSSP<elVisual2d>& sprite) {
    if (elViewport* view = gaMainView(); view && sprite) view->removeVisual(sprite.get());
    sprite.release();
}

void setShown(elVisual2d* sprite, bool on) {
    // setVisible is called only when the state actually changes.
    if (sprite != nullptr && (sprite->visible != 0) != on) sprite->setVisible(on);
}

// Rounds to the nearest whole pixel the way the arrow snaps its ends, in floating point so
// that no value out of the integer range is ever converted.
float snap(float v) { return std::trunc(v + 0.5f); }

}  // namespace

gaTutorialMessage::gaTutorialMessage(const elScriptValue& table) {
    const ViewRect rect = mainRect();
    const float w = rect.width(), h = rect.height();
    // Both axes scale by the right edge over 1024, so a right edge of 2047 gives about 2; the
    // right edge is used, not the width.
    arrowScale = elVec2(rect.right / 1024.0f, rect.right / 1024.0f);

    // The name keeps room for its terminator: at most 127 characters, longer names are cut.
    bool present = false;
    const std::string callback = readString(table, "completedCallback", present);
    const size_t length = std::min<size_t>(callback.size(), kCallbackSize - 1);
    std::memcpy(completionCallback, callback.data(), length);
    completionCallback[length] = 0;

    // Centred by default; screenPos replaces this with fractions of the view, so (0.5, 0.25) on
    // 1024 by 768 gives (512, 192).
    position = elVec2(w / 2.0f, h / 2.0f);
    if (table.hasField("screenPos")) {
        screenPosition = readVec2(table, "screenPos", elVec2());
        position = elVec2(screenPosition.x * w, screenPosition.y * h);
        worldPlaced = false;
    }
    // Read after screenPos so that when both are given the message is world-placed.
    if (table.hasField("worldPos")) {
        worldPosition = readVec3(table, "worldPos");
        worldPlaced = true;
    }
    // In buildSprites, hAlign 0 and 2 each wrap against one side of the view; any other value
    // wraps at the nearer side.
    vAlign = readInteger(table, "VAlign", 1);
    hAlign = readInteger(table, "HAlign", 1);
    bool hasText = false;
    textKey = readString(table, "text", hasText);
    padTextKey = readString(table, "altText", hasPadText);
    invertedTextKey = readString(table, "invertText", hasInvertedText);
    const gaInputManager* input = gaInputManager::instance();
    // The text is chosen and its sprites built only after position, alignments and worldPlaced are
    // set above, because the layout depends on all of them.
    chooseText(input->padMode != 0, input->invertThrust != 0);
    buildSprites();

    type = readInteger(table, "type", 0);
    // Time is read only for type 2 with a time key; a type 2 whose time is not positive never
    // counts down.
    if (type == 2 && table.hasField("time")) time = readNumber(table, "time", -1.0f);
    const std::string name = readString(table, "id", present);
    if (present) id = elName(name.c_str());

    // When both source keys are present the screen source wins.
    const bool fromScreen = table.hasField("arrowFromScreen");
    arrowSourceInWorld = !fromScreen && table.hasField("arrowFromWorld");
    hasArrow = fromScreen || arrowSourceInWorld;
    if (fromScreen) {
        const elVec2 from = readVec2(table, "arrowFromScreen", elVec2());
        arrowSource = elVec3(from.x, from.y, 0.0f);
    } else if (arrowSourceInWorld) {
        arrowSource = readVec3(table, "arrowFromWorld");
    }
    // Without arrowToWorld the target is a screen point, read as fractions of the view in
    // placeArrow.
    if (table.hasField("arrowToWorld")) {
        arrowTarget = readVec3(table, "arrowToWorld");
        arrowTargetInWorld = true;
    } else {
        const elVec2 to = readVec2(table, "arrowToScreen", elVec2());
        arrowTarget = elVec3(to.x, to.y, 0.0f);
    }
    if (hasArrow) {
        arrowLine = makeSprite("be/hud/tutorialArrow", "line", kAnchorMiddleRight);
        arrowHead = makeSprite("be/hud/tutorialArrow", "arrow", kAnchorMiddleLeft);
        if (arrowHead) arrowHead->scale = arrowScale;
        addToView(arrowLine);
        addToView(arrowHead);
        // An arrow with both ends on screen is placed once here; if either end is in the world,
        // updatePlacement places it again each step.
        if (!arrowSourceInWorld && !arrowTargetInWorld) placeArrow();
    }

    bool hasImage = false;
    const std::string image = readString(table, "image", hasImage);
    // Without an image sprite the whole block is skipped, so itemOffset and imagePos are never
    // read.
    if (hasImage) imageSprite = makeSprite("BE/HUD/Tutorials", image.c_str(), kAnchorCentre);
    if (imageSprite) {
        const float s = gaUIScale::get();
        const elVec2 imageScale = readVec2(table, "imageScale", elVec2(1.0f, 1.0f));
        // The UI scale times imageScale: 1.5 with (2, 1) gives (3, 1.5).
        imageSprite->scale = elVec2(s * imageScale.x, s * imageScale.y);
        // Degrees to radians: 90 gives pi / 2.
        const float rotation = readNumber(table, "imageRotation", 0.0f) * kPi / 180.0f;
        imageSprite->angle = rotation;
        const elVec2 offset = readVec2(table, "imageOffset", elVec2());
        // The offset is scaled with the sprite and then turned by the image's rotation, so it
        // turns with the image: offset (10, 0), scale 2 and 90 degrees give (20, 0) turned a
        // quarter turn.
        elVec3 turned(offset.x * imageSprite->scale.x, offset.y * imageSprite->scale.y, 0.0f);
        elMatrix34::rotateVector(turned, elMatrix34::fromRotationZ(rotation));
        imageOffset = elVec2(turned.x, turned.y);
        // Added to the target object's position before it is projected.
        if (table.hasField("itemOffset")) itemOffset = readVec3(table, "itemOffset");
        const elScriptValue at = table.getField("imagePos");
        if (at.getType() == elScriptValue::typeString) {
            // A string names the object the image follows.
            imageTargetName = at.toString();
            // A name that names no object leaves the image at its offset.
            if (findImageTarget() != nullptr) updatePlacement(false);
        } else if (at.getType() == elScriptValue::typeTable) {
            // A table position is in pixels, not fractions, and the turned offset is subtracted
            // from it.
            imageSprite->position = elVec2(usable(at.getNumberAt(0), 0.0f) - imageOffset.x,
                                           usable(at.getNumberAt(1), 0.0f) - imageOffset.y);
        }
        addToView(imageSprite);
    }
}

gaTutorialMessage::~gaTutorialMessage() {
    // removeFromView skips sprites that were never made, so a message with no arrow or image ends
    // the same way.
    removeFromView(textSprite);
    removeFromView(buttonSprite);
    removeFromView(shadowSprite);
    removeFromView(shadowButtonSprite);
    removeFromView(imageSprite);
    removeFromView(arrowLine);
    removeFromView(arrowHead);
}

void gaTutorialMessage::chooseText(bool pad, bool inverted) {
    // In pad mode altText is used if present, else text; invertText counts only outside pad mode.
    const std::string* key = &textKey;
    if (pad) {
        if (hasPadText) key = &padTextKey;
    } else if (inverted && hasInvertedText) {
        key = &invertedTextKey;
    }
    const elStringTable* strings = elStringTable::getInstance();
    // With no string table the message shows empty text.
    const char16_t* source = strings != nullptr ? strings->getText(key->c_str()) : u"";
    char16_t buffer[kTextUnits];
    wideFormat(buffer, sizeof buffer, u"%s", source);
    // The whole 512-unit buffer is worked on: escapes past its 256th unit are replaced too.
    if (buffer[0] != 0) replaceButtonCodes(buffer, kTextUnits);
    text = buffer;
}

void gaTutorialMessage::buildSprites() {
    const ViewRect rect = mainRect();
    const float w = rect.width();
    float wrap = 0.0f;
    // World-placed text wraps at the view width less 10; hAlign 0 wraps at the distance to the
    // right edge, 2 at the distance from x 0, and any other value at the smaller of the two: x 300
    // with right edge 1023 wraps at 300.
    if (worldPlaced) {
        wrap = w - 10.0f;
    } else if (hAlign == 0) {
        wrap = rect.right - position.x;
    } else if (hAlign == 2) {
        wrap = position.x;
    } else {
        wrap = std::min(position.x, rect.right - position.x);
    }
    const elUIFont* font = gaUIScale::getFont(kFontClass);
    const elVec2 scale = gaUIScale::getVec2();
    const elVec2 buttonOffset = gaUIScale::getTextOffset(kFontClass);
    // Fresh sprites on every call; buildText takes the old ones off the view first.
    textSprite = new elVisual2d();
    buttonSprite = new elVisual2d();
    shadowSprite = new elVisual2d();
    shadowButtonSprite = new elVisual2d();
    // With the sprites' pool and the heap exhausted the message shows no text.
    if (!textSprite || !buttonSprite || !shadowSprite || !shadowButtonSprite) {
        textSprite.release();
        buttonSprite.release();
        shadowSprite.release();
        shadowButtonSprite.release();
        return;
    }
    // Without a font nothing is laid out and size stays as constructed.
    elVec2 size;
    for (elVisual2d* sprite :
         {textSprite.get(), buttonSprite.get(), shadowSprite.get(), shadowButtonSprite.get()})
        sprite->scale = scale;
    if (font != nullptr)
        font->layoutText(size, text.c_str(), textSprite.get(), buttonSprite.get(), position, hAlign,
                         vAlign, wrap, -1.0f, buttonOffset.x, buttonOffset.y);

    // Vertically centred screen text is pushed inside the view: y 20 with a 100-pixel block moves
    // to 50, and y 760 with bottom 767 moves up 43 to 717. Both tests use the original y, so a
    // block taller than the view gets both shifts.
    if (!worldPlaced && vAlign == 1) {
        const float block = size.y * scale.y;
        const float first = position.y;
        if (position.y - block / 2.0f < 0.0f) position.y -= position.y - block / 2.0f;
        if (rect.bottom < first + block / 2.0f) position.y -= first + block / 2.0f - rect.bottom;
        // Only the text and button sprites move; the shadow below is laid out from the corrected
        // position.
        textSprite->position = position;
        buttonSprite->position = position;
    }
    const float s = gaUIScale::get();
    // The shadow sits 4 UI-scaled pixels right of and below the text: scale 1.5 gives 6.
    const elVec2 shadowAt(position.x + 4.0f * s, position.y + 4.0f * s);
    if (font != nullptr)
        font->layoutText(size, text.c_str(), shadowSprite.get(), shadowButtonSprite.get(), shadowAt,
                         hAlign, vAlign, wrap, -1.0f, buttonOffset.x, buttonOffset.y);
    // The text stays transparent until add() or buildText sets its alpha.
    for (elVisual2d* sprite : {textSprite.get(), buttonSprite.get()}) {
        sprite->drawOrder = kTextLayer;
        sprite->colour.w = 0.0f;
    }
    for (elVisual2d* sprite : {shadowSprite.get(), shadowButtonSprite.get()}) {
        sprite->drawOrder = kShadowLayer;
        // Shadows are black and start fully transparent.
        sprite->setColour(0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (const elSSP<elVisual2d>* sprite :
         {&textSprite, &buttonSprite, &shadowSprite, &shadowButtonSprite})
        addToView(*sprite);
}

void gaTutorialMessage::buildText(bool pad, bool inverted) {
    // Visibility and alpha carry over the rebuild, so switching input mode keeps a shown message
    // shown.
    const bool shown = textSprite && textSprite->visible != 0;
    const float alpha = textSprite ? textSprite->colour.w : 0.0f;
    // The current place, after any clamping or world projection, is the base for the new layout.
    if (textSprite) position = textSprite->position;
    // The fractions are applied again so a resized view is followed; a zero in either fraction
    // keeps the sprite's place instead.
    if (screenPosition.x != 0.0f && screenPosition.y != 0.0f) {
        const ViewRect rect = mainRect();
        position = elVec2(screenPosition.x * rect.width(), screenPosition.y * rect.height());
    }
    removeFromView(textSprite);
    removeFromView(buttonSprite);
    removeFromView(shadowSprite);
    removeFromView(shadowButtonSprite);
    // The text is chosen before the sprites are built, since the layout measures it.
    chooseText(pad, inverted);
    buildSprites();
    for (elVisual2d* sprite :
         {textSprite.get(), buttonSprite.get(), shadowSprite.get(), shadowButtonSprite.get()}) {
        if (sprite == nullptr) continue;
        sprite->colour.w = alpha;
        sprite->setVisible(shown);
    }
}

void gaTutorialMessage::setVisible(bool on) {
    // A done message keeps its text and image hidden even when asked to show.
    const bool textOn = on && state != kDone;
    for (elVisual2d* sprite : {textSprite.get(), shadowSprite.get(), buttonSprite.get(),
                               shadowButtonSprite.get(), imageSprite.get()})
        if (sprite != nullptr) sprite->setVisible(textOn);
    // An arrow too short to draw stays hidden.
    for (elVisual2d* sprite : {arrowLine.get(), arrowHead.get()})
        if (sprite != nullptr) sprite->setVisible(on && arrowDrawn);
}

void gaTutorialMessage::setAlpha(float alpha) {
    for (elVisual2d* sprite :
         {textSprite.get(), shadowSprite.get(), buttonSprite.get(), shadowButtonSprite.get(),
          imageSprite.get(), arrowLine.get(), arrowHead.get()})
        if (sprite != nullptr) sprite->colour.w = alpha;
}

gaObject* gaTutorialMessage::findImageTarget() const {
    // An empty name means no target, and no lookup is made.
    if (imageTargetName.empty()) return nullptr;
    gaWorld* world = gaWorld::get();
    return world != nullptr ? world->findObjectByName(imageTargetName.c_str()) : nullptr;
}

bool gaTutorialMessage::update(bool imageFollowsPad, char* pendingCallback) {
    // The second stage of ending, one step after hiding finished: everything is hidden and the
    // manager may delete the message.
    if (finished) {
        setAlpha(0.0f);
        setVisible(false);
        finished = false;
        return true;
    }
    // add already set full alpha; this step only moves to shown.
    if (state == kShowing) {
        setAlpha(1.0f);
        state = kShown;
    } else if (state == kHiding) {
        setAlpha(0.0f);
        state = kDone;
        if (completionCallback[0] != 0 && pendingCallback != nullptr) {
            // The whole buffer is copied and terminated, replacing any name an earlier message
            // left in the same step.
            std::memcpy(pendingCallback, completionCallback, kCallbackSize);
            pendingCallback[kCallbackSize - 1] = 0;
        }
        finished = true;
        // The message stays for one more step, so the manager runs the callback before it is
        // erased.
        return false;
    }
    if (state == kShown) {
        if (type == 1) {
            // Type 1 ends when exactly one touch is present.
            if (gaInputManager::instance()->touches.size() == 1) state = kHiding;
        } else if (type == 2 && time > 0.0f) {
            // Type 2 counts down by the fixed step time and ends once time reaches zero or below.
            time -= gaGame::stepTime;
            if (time <= 0.0f) {
                state = kHiding;
                time = 0.0f;
            }
        }
    }
    // Placement also runs in the step that starts hiding.
    updatePlacement(imageFollowsPad);
    return false;
}

void gaTutorialMessage::updatePlacement(bool imageFollowsPad) {
    if (worldPlaced) {
        float x = 0.0f, y = 0.0f;
        bool inside = false;
        // A point behind the camera is not on screen and moves nothing.
        if (textSprite && project(worldPosition, x, y, inside)) {
            const float s = gaUIScale::get();
            // Rounded down to whole pixels.
            const elVec2 at(std::floor(x), std::floor(y));
            const elVec2 shadowAt(std::floor(x + 4.0f * s), std::floor(y + 4.0f * s));
            textSprite->position = at;
            buttonSprite->position = at;
            shadowSprite->position = shadowAt;
            shadowButtonSprite->position = shadowAt;
        }
        // If projection fails, inside stays false, so world-placed text is hidden both off the
        // view and behind the camera.
        for (elVisual2d* sprite :
             {textSprite.get(), buttonSprite.get(), shadowSprite.get(), shadowButtonSprite.get()})
            setShown(sprite, inside);
    }
    // Arrows with both ends on screen were placed once when the message was built.
    if (hasArrow && (arrowSourceInWorld || arrowTargetInWorld)) placeArrow();
    if (gaObject* target = findImageTarget(); target != nullptr && imageSprite) {
        float x = 0.0f, y = 0.0f;
        bool inside = false;
        // The image follows its target, projected with itemOffset; if projection fails it keeps
        // its last place.
        if (project(target->getPosition() + itemOffset, x, y, inside)) placeImage(x, y);
    }
    // With imageFollowsPad the image is hidden in pad mode; the manager passes true.
    if (imageSprite && imageFollowsPad)
        imageSprite->setVisible(gaInputManager::instance()->padMode == 0);
}

void gaTutorialMessage::placeImage(float x, float y) {
    imageSprite->position = elVec2(std::floor(x + imageOffset.x), std::floor(y + imageOffset.y));
}

void gaTutorialMessage::placeArrow() {
    // Without both sprites no arrow is drawn at all.
    if (!arrowLine || !arrowHead) return;
    const ViewRect rect = mainRect();
    elVec2 ends[2];
    const elVec3* points[2] = {&arrowSource, &arrowTarget};
    const bool inWorld[2] = {arrowSourceInWorld, arrowTargetInWorld};
    for (int i = 0; i < 2; ++i) {
        if (inWorld[i]) {
            float x = 0.0f, y = 0.0f;
            bool inside = false;
            // An end behind the camera has no place on screen: the arrow is hidden.
            if (!project(*points[i], x, y, inside)) {
                setShown(arrowLine.get(), false);
                setShown(arrowHead.get(), false);
                arrowDrawn = false;
                return;
            }
            ends[i] = elVec2(x, y);
        } else {
            // Screen ends are fractions of the view's width and height.
            ends[i] = elVec2(points[i]->x * rect.width(), points[i]->y * rect.height());
        }
        // Rounded to the nearest pixel: 10.4 gives 10 and 10.5 gives 11.
        ends[i] = elVec2(snap(ends[i].x), snap(ends[i].y));
    }
    const elVec2 d(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A length of exactly 8 is still hidden.
    arrowDrawn = length > kArrowMinimum;
    if (!arrowDrawn) {
        arrowLine->setVisible(false);
        arrowHead->setVisible(false);
        return;
    }
    // acos gives 0 to pi and the sign of d.y picks the half turn: d (0, -10) gives 3 pi / 2 and d
    // (-10, 0) gives pi. The clamp keeps rounding past 1 out of acos.
    float angle = std::acos(std::clamp(d.x / length, -1.0f, 1.0f));
    if (d.y < 0.0f) angle = 2.0f * kPi - angle;
    // Both sprites sit on the target end: the line is anchored at its middle-right and the head at
    // its middle-left, so the two meet there.
    arrowLine->position = ends[1];
    arrowLine->scale = elVec2(length / kArrowMinimum, arrowScale.y);
    arrowLine->angle = angle;
    arrowHead->position = ends[1];
    arrowHead->angle = angle;
    arrowLine->setVisible(true);
    arrowHead->setVisible(true);
}

gaTutorialMessageDynamic::gaTutorialMessageDynamic(const elScriptValue& table)
    : gaTutorialMessage(table) {
    // The flag lets the manager's isTargeted consider this message.
    dynamic = true;
    const elScriptValue target = table.getField("dynamicTarget");
    // A string names an object looked up on every step; any other value is read as a fixed point,
    // which also serves when that name finds nothing.
    if (target.getType() == elScriptValue::typeString) {
        targetName = target.toString();
    } else {
        targetPoint = readVec3(target);
    }
    playerDistance = readNumber(table, "playerDist", 0.0f);
    // Without playerDistInvert, inverted thrust uses playerDist.
    invertedPlayerDistance = readNumber(table, "playerDistInvert", playerDistance);
    // An activeDist of 0 turns the nearness rule off.
    activeDistance = readNumber(table, "activeDist", 0.0f);
}

bool gaTutorialMessageDynamic::update(bool /*imageFollowsPad*/, char* pendingCallback) {
    gaObject* image = findImageTarget();
    const gaShipStatus* ship = gaShipStatus::get();
    // Without an image sprite, an image object or ship status only the base update runs.
    if (imageSprite && image != nullptr && ship != nullptr) {
        const elVec3 p = ship->getShipPosition();
        elVec3 t = targetPoint;
        if (!targetName.empty()) {
            gaWorld* world = gaWorld::get();
            // A name that names no object aims at the target point.
            if (gaObject* object = world ? world->findObjectByName(targetName.c_str()) : nullptr)
                t = object->getPosition();
        }
        const gaInputManager* input = gaInputManager::instance();
        const bool inverted = input->invertThrust != 0;
        const float distance = inverted ? invertedPlayerDistance : playerDistance;
        const float sign = inverted ? -1.0f : 1.0f;
        const elVec3 between = t - p;
        // When ship and target coincide within 1e-6 on every axis the direction is +z, so a zero
        // vector is never normalised.
        elVec3 u(0.0f, 0.0f, 1.0f);
        if (std::fabs(between.x) > 1e-6f || std::fabs(between.y) > 1e-6f ||
            std::fabs(between.z) > 1e-6f) {
            u = between;
            u.normaliseSafe();
        }
        // Ship at the origin, target (10, 0, 0), distance 3: the goal is (-3, 0, 0), away from the
        // target; with inverted thrust and the same distance it is (3, 0, 0).
        const elVec3 goal = p - u * (distance * sign);
        // Only a gaLevelObject is moved, by the gap between its position and the goal.
        if (gaLevelObject* object = dynamic_cast<gaLevelObject*>(image))
            object->moveBy(goal - object->position, false);
        // Active only outside pad mode, and off near the target: with activeDist 5 and the target
        // 4 away it is inactive.
        bool active = input->padMode == 0;
        if (activeDistance != 0.0f && between.length() < activeDistance) active = false;
        image->setActive(active);
        imageSprite->setVisible(active);
    }
    // Passing false keeps the base update from resetting the image's visibility by pad mode, so
    // the active rule above decides it.
    return gaTutorialMessage::update(false, pendingCallback);
}
