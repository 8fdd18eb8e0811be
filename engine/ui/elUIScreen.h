#pragma once

#include <cstdint>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elVec4.h"
#include "engine/graphics/elViewport.h"
#include "engine/tools/elLink.h"
#include "engine/ui/elUIItem.h"

// A group colour fade: from one colour to another over duration seconds, on the items of a
// group (-1: the whole screen). It runs while remaining > 0.
struct elUIScreenFade {
    elVec4 fromColour{1.0f, 1.0f, 1.0f, 1.0f};
    elVec4 toColour{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t groupMask = 0;
    float duration = 0.0f;
    float remaining = 0.0f;
};

// A group scale pulse: 1 + amplitude x sin(2 pi phase / period); it runs while period > 0 and
// can stop where the sine crosses zero.
struct elUIScreenPulse {
    float amplitudeX = 0.0f;
    float amplitudeY = 0.0f;
    int32_t groupMask = 0;
    float period = 0.0f;
    float phase = 0.0f;
    uint8_t stopAtCrossing = 0;
};

// One tree of UI items under a root, attached to a view and run once per update: group fades
// and pulses, the items' tweens, pointer and button input, direction input with auto-repeat
// that moves the focus, and the auto-repeat of activations. update returns the id of the item
// activated in this update, or -1. An owner may give the screen a live-edit link, on which its
// colour is the parameter "Colour" and its 3D switch "Render_In_3D"; the owner's link passes the
// tool's changes on to onLinkParamChanged. Game thread only.
class elUIScreen : public elSSPBase {
public:
    static constexpr int32_t kFades = 8;
    static constexpr int32_t kPulses = 8;

    elUIScreen(elViewport* view, int16_t depth, elLink* link = nullptr);
    ~elUIScreen() override;
    elUIScreen(const elUIScreen&) = delete;
    elUIScreen& operator=(const elUIScreen&) = delete;

    void setView(elViewport* view);
    void detachView();
    void addItem(elUIItem* item);
    void clear();
    int32_t update(float dt);
    void applyGroupColour(int32_t mask, const elVec4& colour);
    void focusById(int32_t id);
    elSSP<elUIItem> findById(int32_t id);
    void setPlacement(elUIPlacement* placement);

    // The live-edit link changed a parameter: "Colour" colours the whole tree; "Render_In_3D"
    // switches the screen's own 3D placement.
    virtual void onLinkParamChanged(const elLinkParam& param);
    virtual const char* getLinkTypeName() const;
    virtual void setLinkTransform(const elMatrix34& transform);
    virtual const char* getLinkFactoryName() const;

    elUIItem* getRoot() const { return root.get(); }
    elUIItem* getFocused() const { return focused.get(); }
    elUIItem* getHovered(int32_t player) const { return hovered[player & 3].get(); }
    // The id this update produced and the player who produced it; -1 when the update returned
    // -1, a repeat held back included.
    int32_t getResult() const { return result; }
    int32_t getResultPlayer() const { return resultPlayer; }

    int32_t playerMask = -1;
    elVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    elUIScreenFade fades[kFades];
    elUIScreenPulse pulses[kPulses];
    elSSP<elUIPlacement> ownPlacement;
    uint8_t renderIn3D = 1;

private:
    void runFades(float dt);
    void runPulses(float dt);
    void runDirections();
    int32_t repeatActivation();

    elSSP<elUIPlacement> placement;
    elSSP<elUIItem> root;
    elSSP<elViewport> view;
    elSSP<elUIItem> focused;
    elSSP<elUIItem> hovered[4];
    uint32_t heldMask = 0;
    int32_t repeatCounter = 1;
    int32_t lastResult = -1;
    int32_t heldPlayer = -1;
    int32_t result = -1;
    int32_t resultPlayer = -1;
    // The link colour and renderIn3D are parameters of.
    elSSP<elLink> link;
};
