#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec4.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIPlacement.h"

class elInputDevice;

enum elUIItemKind : int32_t { kUIItemPlain = 0, kUIItemText = 1, kUIItemScreenRoot = 5 };
enum elUIItemState : int32_t {
    kUIStateNormal = 0,
    kUIStateFocused = 1,
    kUIStatePressed = 2,
    kUIStateDisabled = 3
};

namespace elUIItemFlag {
constexpr uint8_t visible = 0x01;
constexpr uint8_t enabled = 0x02;  // takes part in navigation and pointer presses
constexpr uint8_t focusable = 0x04;
constexpr uint8_t wraps = 0x08;       // navigation wraps around
constexpr uint8_t repeatAll = 0x10;   // a held activation repeats every update
constexpr uint8_t repeatFast = 0x20;  // a held activation repeats every 4 updates
constexpr uint8_t rumble = 0x40;      // a rumble pulse when a pointer enters
constexpr uint8_t in3d = 0x80;        // inherited by children added later
}  // namespace elUIItemFlag

namespace elUIItemFlag2 {
constexpr uint8_t holdsFocus = 0x01;       // a pointer leaving keeps the focus
constexpr uint8_t grandparentTurn = 0x04;  // turned by the grandparent's scale and rotation
constexpr uint8_t autoRepeat = 0x08;       // a held activation repeats
constexpr uint8_t unfocusedAtMousePress = 0x10;
}  // namespace elUIItemFlag2

// How the sprite of one entry of an item's sprite list looks in each state. Owned by whoever
// built the sprite list; it outlives the items that point at it.
struct elUIItemStateRecord {
    elTextureResource textureSet;
    elTextureResource texture;
    // Fixed records only: the part of the texture used, applied when the minimum's x >= 0.
    elVec2 textureRectMin{-1.0f, -1.0f};
    elVec2 textureRectMax{-1.0f, -1.0f};
    uint32_t tag = 0;
    // Non-zero: the sprite shows a frame grid and never changes with the state.
    uint8_t fixed = 0;
    uint8_t spriteOption = 0;
    // u0, v0, u1, v1 of states 0-3, in normalised texture coordinates. An empty rectangle
    // (u1 == u0) hides the sprite in that state.
    float stateRects[4][4] = {};
    // Fixed records: the frame grid and its animation.
    uint32_t columns = 1;
    uint32_t rows = 1;
    uint32_t firstFrame = 0;
    int32_t frameInteger = 0;
    float frameFloat = 0.0f;
};

// One entry of an item's sprite list: the sprite (made by attach from the record), its record
// and its offset from the item's anchor point in UI units.
struct elUIItemSprite {
    elSSP<elVisual2d> sprite;
    const elUIItemStateRecord* record = nullptr;
    elVec2 offset;
};

// A node of the UI tree: a rectangle in UI units with sprites, children, a visual state, colour,
// scale and rotation, tweens of those and three UI sounds. Items sit relative to their parent's
// anchor point, are attached to a view as a whole tree and are driven once per update by their
// screen, which also moves the focus between them and feeds them pointer and button input.
// Parents hold their children; an item knows its parent by a plain pointer. Game thread only.
class elUIItem : public elSSPBase {
public:
    // An operation run over the items of a group (applyToGroup); false stops the run.
    class GroupOperation {
    public:
        virtual ~GroupOperation() = default;
        virtual bool apply(elUIItem& item) = 0;
    };
    class GroupColourOperation : public GroupOperation {
    public:
        explicit GroupColourOperation(const elVec4& colour) : colour(colour) {}
        bool apply(elUIItem& item) override;
        elVec4 colour;
    };
    class GroupScaleOperation : public GroupOperation {
    public:
        explicit GroupScaleOperation(const elVec2& scale) : scale(scale) {}
        bool apply(elUIItem& item) override;
        elVec2 scale;
    };

    elUIItem(int32_t kind, float x, float y, float width, float height);
    ~elUIItem() override;
    elUIItem(const elUIItem&) = delete;
    elUIItem& operator=(const elUIItem&) = delete;

    virtual int32_t getAnchor() const;
    virtual void setVisible(bool visible);
    virtual void setColour(const elVec4& colour);
    virtual void setSecondColour(const elVec4& colour);
    virtual void setColourMode(uint32_t mode);
    virtual void setAlpha(float alpha);
    virtual void setHighlightColour(const elVec4& colour);
    virtual void setScale(float x, float y);
    virtual void setScaleCentre(float x, float y);
    virtual void clearScaleCentre();
    virtual void setRotationDegrees(float degrees);
    virtual void setRotation(float radians);
    virtual void setTextureRotationDegrees(float degrees);
    virtual void setRotationCentre(float x, float y);
    virtual void clearRotationCentre();
    virtual void setDisabled(bool disabled);
    virtual void setPlacement(elUIPlacement* placement);
    virtual void attach(elViewport* view);
    virtual void detach();
    virtual void setState(int32_t state, int32_t keepChildId);
    virtual void update(float dt);
    virtual void notifyResult(int32_t result);
    // Pointer input of the tree: the id of an item a pointer pressed (or still holds), -1 for
    // none; player tells whose input it was.
    virtual int32_t updatePointers(int32_t& player);
    // The items' own activation buttons: the id of the item pressed or still held, or -1.
    virtual int32_t updateButtons(int32_t& player);
    // Player 0's mouse (middle button): the id of the item pressed this update, or -1.
    virtual int32_t updateMouse();
    // Moves the focus from this item to a sibling in the direction (up, down, left, right bits).
    virtual void navigate(uint32_t directionMask, int32_t player);
    virtual void updateLayout();
    virtual void enterNormal();
    virtual void enterFocused(bool force);
    virtual void enterPressed();
    virtual void enterDisabled();
    virtual void playActivateSound();
    virtual void onPointerEnter(int32_t player);
    virtual void onPointerLeave(int32_t player);

    void addChild(elUIItem* child);
    void removeAllChildren();
    elSSP<elUIItem> findById(int32_t id);
    elSSP<elUIItem> findFocused();
    elSSP<elUIItem> findHoveredBy(int32_t player);
    void lowestFocusableId(int32_t& minId);
    bool focusItem(elUIItem* target);
    bool focusById(int32_t id);
    void takeFocus();
    void setAnchor(int32_t anchor);
    bool applyToGroup(int32_t mask, GroupOperation& operation);
    void applyColourToTree(const elVec4& colour);
    void applyScaleToTree(const elVec2& scale);
    // Adds a sprite entry (its sprite is made by attach from the record).
    void addSprite(const elUIItemStateRecord* record, float offsetX, float offsetY);

    static elVec2 anchorFactor(int32_t anchor);
    elVec2 anchorOffset() const;
    // The buttons of mask that are held: (buttons & mask) plus the direction bits of mask that
    // are held.
    static uint32_t heldMask(uint32_t buttons, uint32_t mask, uint32_t directions);
    static bool isNavigable(const elUIItem& item, int32_t player);
    static float navigationCost(const elVec2& candidate, const elVec2& from,
                                const elVec2& direction);
    // Strictly inside the triangle: points on an edge are outside.
    static bool pointInTriangle(const elVec2& p, const elVec2& a, const elVec2& b, const elVec2& c);
    // The four corners of the item's hit quad in UI units; false when a corner has no place on
    // the screen (behind a placement's camera).
    bool hitQuad(elVec2 corners[4]) const;
    bool isUnder(const elVec2& point) const;

    bool isVisible() const { return (flags & elUIItemFlag::visible) != 0; }
    bool isEnabled() const { return (flags & elUIItemFlag::enabled) != 0; }
    bool isFocusable() const { return (flags & elUIItemFlag::focusable) != 0; }
    bool isDisabled() const { return state == kUIStateDisabled; }
    bool isAttached() const { return view.get() != nullptr; }
    elUIItem* getParent() const { return parent; }
    const std::vector<elSSP<elUIItem>>& getChildren() const { return children; }
    const std::vector<elUIItemSprite>& getSprites() const { return sprites; }
    int32_t layerDepth() const;

    int32_t id = -1;
    int32_t kind;
    int32_t state = kUIStateNormal;
    elSSP<elUIPlacement> placement;
    elUIItem* parent = nullptr;
    elSSP<elViewport> view;
    elVec2 localPosition;
    elVec2 position;
    elVec2 size;
    int32_t anchor = 0;
    int32_t depth = 1;
    uint32_t buttonMask = 0;
    uint32_t pointerButtonMask = 1;
    int32_t playerMask = -1;
    int32_t groupMask = 0;
    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 fadeTargetColour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 highlightColour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 secondColour{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t colourMode = 0;
    // 0 nearest, 1 explicit neighbours, 2 grid, 3 nearest with right as up and left as down.
    int32_t navigationMode = 0;
    int32_t neighbourIds[4] = {-1, -1, -1, -1};  // up, down, left, right
    elVec2 scale{1.0f, 1.0f};
    elVec2 scaleTarget{1.0f, 1.0f};
    elVec2 scaleSpeed;
    elVec2 spriteScale{1.0f, 1.0f};
    float scaleDelay = 0.0f;
    uint8_t hasScaleCentre = 0;
    elVec2 scaleCentre;
    elVec2 textureScrollSpeed;
    float rotation = 0.0f;
    float rotationTarget = 0.0f, rotationSpeed = 0.0f, rotationDelay = 0.0f;
    // The texture's own turn (radians), kept apart from the item's rotation.
    float textureRotation = 0.0f;
    float textureRotationTarget = 0.0f, textureRotationSpeed = 0.0f, textureRotationDelay = 0.0f;
    uint8_t hasRotationCentre = 0;
    elVec2 rotationCentre;
    float alphaTarget = 0.0f, alphaDelay = 0.0f, alphaSpeed = 0.0f;
    float colourFadeDuration = 0.0f;
    float colourFadeElapsed = 0.0f;
    elAudioName activateSound;
    elAudioName focusSound;
    elAudioName hoverSound;
    elVec2 moveTarget;
    elVec2 moveSpeed;
    elVec2 moveStart;
    float moveDuration = -1.0f;
    float moveElapsed = -1.0f;
    float moveDelay = -1.0f;
    // 0 none, 1 the item's own buttons, 2 a pointer, 3 the mouse.
    int32_t pressSource = 0;
    int32_t pressPlayer = -1;
    uint32_t pressMask = 0;
    uint32_t hoverMask = 0;
    uint8_t flags = 0x0F;
    uint8_t flags2 = 0x02;

protected:
    // State rectangle s on every sprite with a changing record, then the same on the children.
    void applyStateRects(int32_t s);
    void pushColours(elVisual2d& sprite) const;
    void playSound(const elAudioName& sound) const;
    static elInputDevice* deviceOf(int32_t player);
    static uint32_t activeDevices();

    std::vector<elSSP<elUIItem>> children;
    std::vector<elUIItemSprite> sprites;

private:
    void navigateExplicit(int32_t direction, int32_t player);
    void navigateNearest(const elVec2& direction, int32_t player);
    void navigateGrid(bool vertical, float step, int32_t player);
};
