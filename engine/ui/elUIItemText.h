#pragma once

#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/tools/elLink.h"
#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIItem.h"

// The UI item that shows one text: its text sprite holds the glyphs laid out by the font, its
// button sprite the glyphs of the font's fallback (pad-button) font. The item's anchor follows
// the text's alignment, its size is the laid-out block and its position the text's anchor point.
// Text items take no pointer input until their owner gives them players, and are not enabled.
// An owner may give the item a live-edit link, on which the text is the parameter "Text" (UTF-8);
// the owner's link passes the tool's changes on to onLinkParamChanged.
class elUIItemText : public elUIItem {
public:
    elUIItemText(const std::u16string& text, float x, float y, elUIFont* font, int32_t hAlign,
                 int32_t vAlign, float wrapWidth, bool flip, float lineSpacing, bool focusable,
                 elLink* link = nullptr);
    ~elUIItemText() override;

    // A centred, unfocusable text in font 1 of the UI manager from the current string table:
    // the empty text for an empty key, " " for a key the table does not know, "(ERROR)" for a
    // key whose group is not loaded. None when the UI manager has no font 1.
    static elSSP<elUIItemText> createFromKey(const char* key, float x, float y, int32_t vAlign,
                                             float wrapWidth, float lineSpacing);
    // Lays the new text out at the item's position with its font and alignment.
    void setText(const std::u16string& text);

    int32_t getAnchor() const override;
    void setVisible(bool visible) override;
    void setColour(const elVec4& colour) override;
    void setAlpha(float alpha) override;
    void setHighlightColour(const elVec4& colour) override;
    void setScale(float x, float y) override;
    void setScaleCentre(float x, float y) override;
    void setRotationDegrees(float degrees) override;
    void setRotation(float radians) override;
    void setRotationCentre(float x, float y) override;
    void setPlacement(elUIPlacement* placement) override;
    void attach(elViewport* view) override;
    void detach() override;
    void updateLayout() override;
    void enterNormal() override;
    void enterFocused(bool force) override;
    void enterDisabled() override;

    virtual bool isTextVisible() const;
    virtual void setFocusColour(const elVec4& colour);
    virtual float getRotation() const;
    virtual float getRotationDegrees() const;
    // The live-edit link changed a parameter: "Text" lays the new text (UTF-8) out.
    virtual void onLinkParamChanged(const elLinkParam& param);
    virtual const char* getLinkTypeName() const;
    // The link's transform moves the text: its translation becomes the local position (y up).
    virtual void setLinkTransform(const elMatrix34& transform);
    virtual void getLinkTransform(elMatrix34& transform) const;
    virtual const char* getLinkFactoryName() const;

    const std::u16string& getText() const { return text; }
    const std::string& getKey() const { return key; }
    elVisual2d* getTextSprite() const { return textSprite.get(); }
    elVisual2d* getButtonSprite() const { return buttonSprite.get(); }
    const elSSP<elUIFont>& getFont() const { return font; }

private:
    // Both sprites, each only when it exists.
    template <typename F>
    void forSprites(F&& f) {
        if (textSprite) f(*textSprite);
        if (buttonSprite) f(*buttonSprite);
    }
    void setSpriteColours(const elVec4& colour);
    void flipGlyphs();

    std::u16string text;
    std::string key;
    elSSP<elVisual2d> textSprite;
    elSSP<elVisual2d> buttonSprite;
    elSSP<elUIFont> font;
    int32_t hAlign;
    int32_t vAlign;
    float wrapWidth;
    // A red below 0: no focus colour.
    elVec4 focusColour{-1.0f, 1.0f, 1.0f, 1.0f};
    float lineSpacing;
    // The link the text is a parameter of, and the parameter's storage: the text as UTF-8.
    elSSP<elLink> link;
    std::vector<char> linkText;
};
