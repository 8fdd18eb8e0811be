#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec2.h"
#include "engine/core/elVec3.h"
#include "engine/scene/elVisual2d.h"

class elScriptValue;
class gaObject;

// A tutorial message a level script puts on screen with "addTutorial": a localised text with a
// drop shadow (and the pad-button glyphs its layout takes from the button font), optionally an
// arrow between two screen or world points and an image that can follow a level object. Its
// states: 3 built, 0 showing, 2 shown, 1 hiding, then finished. Type 0 stays until removed,
// type 1 goes at a single touch, type 2 after its time; one that goes by itself hands its
// completion callback to the manager. Drawn in the main view. Game thread only.
//
// The level object the image follows is kept by name and found again in the level world at
// every step, so a message never holds a pointer into a world that has moved on.
class gaTutorialMessage {
public:
    enum State : int32_t { kShowing = 0, kHiding = 1, kShown = 2, kDone = 3 };
    static constexpr int32_t kCallbackSize = 128;
    static constexpr int32_t kTextUnits = 512;

    explicit gaTutorialMessage(const elScriptValue& table);
    gaTutorialMessage(const gaTutorialMessage&) = delete;
    gaTutorialMessage& operator=(const gaTutorialMessage&) = delete;
    virtual ~gaTutorialMessage();

    // One step; true when the message is finished and must be deleted. A message that starts
    // hiding copies its callback into pendingCallback (kCallbackSize characters).
    virtual bool update(bool imageFollowsPad, char* pendingCallback);
    void setVisible(bool on);
    void setAlpha(float alpha);
    // Rebuilds the text for the current input, keeping its alpha, visibility and place.
    void buildText(bool pad, bool inverted);
    void updatePlacement(bool imageFollowsPad);
    void placeArrow();
    const elName& getId() const { return id; }
    // The level object the image follows now; null for none.
    gaObject* findImageTarget() const;

    float stateTimer = 0.0f;
    int32_t state = kDone;
    elSSP<elVisual2d> textSprite, shadowSprite, buttonSprite, shadowButtonSprite, imageSprite;
    std::string imageTargetName;
    elVec2 imageOffset;
    elVec3 itemOffset;
    elSSP<elVisual2d> arrowLine, arrowHead;
    elVec2 arrowScale;
    elVec3 worldPosition;
    char completionCallback[kCallbackSize] = {};
    int32_t type = 0;
    bool worldPlaced = false;
    elName id;
    bool hasArrow = false;
    bool arrowTargetInWorld = false;
    bool arrowSourceInWorld = false;
    elVec3 arrowSource;
    elVec3 arrowTarget;
    // Whether the last placement drew the arrow (its ends far enough apart and on screen).
    bool arrowDrawn = false;
    float time = -1.0f;
    bool finished = false;
    std::string textKey, padTextKey, invertedTextKey;
    bool hasPadText = false, hasInvertedText = false;
    int32_t vAlign = 1;
    int32_t hAlign = 1;
    bool dynamic = false;
    elVec2 screenPosition;
    // Where the text block stands (after the vertical clamp).
    elVec2 position;
    // The text chosen at the last build.
    std::u16string text;

protected:
    // Lays the chosen text into the four text sprites at the position and puts them in the view.
    void buildSprites();
    void chooseText(bool pad, bool inverted);
    void placeImage(float x, float y);
};

// A tutorial message whose image target, a level object, is kept at a distance from the ship
// on the line toward a target (an object or a point), behind the ship with normal controls and
// toward the target with inverted ones.
class gaTutorialMessageDynamic : public gaTutorialMessage {
public:
    explicit gaTutorialMessageDynamic(const elScriptValue& table);

    bool update(bool imageFollowsPad, char* pendingCallback) override;

    std::string targetName;
    elVec3 targetPoint;
    float playerDistance = 0.0f;
    float invertedPlayerDistance = 0.0f;
    float activeDistance = 0.0f;
};
