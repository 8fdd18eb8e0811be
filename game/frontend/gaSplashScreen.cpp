/*
 * Builds the title screen when it is entered, lays it out for the main viewport's size and adds
 * the sprites to that viewport, then removes and releases them on exit. Positions are written for
 * a 1024-wide screen and multiplied by the width over 1024. The sprites table is indexed by the
 * Sprite enum. A screen-sized menu item with no visual catches taps and passes them to onButton,
 * which goes to the main menu. Each update turns the animation sprite a little.
 */
#include "game/frontend/gaSplashScreen.h"

#include <string>

#include "engine/core/elToken.h"
#include "engine/graphics/elLayerFader.h"
#include "engine/graphics/elViewport.h"
#include "engine/scene/elVisual2d.h"
#include "engine/ui/elUIFont.h"
#include "game/core/gaGame.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaMainView.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaMenuItem.h"
#include "game/frontend/gaText.h"
#include "game/presentation/gaUIScale.h"

namespace {

// Indices into gaSplashScreen::sprites, in the same order as the table.
enum Sprite { kBackground, kTitle, kMaker, kEngine, kPrompt, kNotice, kAnimation };

// Creates a sprite from a texture set and a texture with anchor 4, the given draw order, position
// and uniform scale; the caller stores the pointer in the sprites table.
elVisual2d* image(const char* set, const char* texture, float x, float y, int32_t order,
                  float scale) {
    auto* sprite = new elVisual2d(elTextureResource(set), elTextureResource(texture));
    sprite->anchor = 4;
    sprite->drawOrder = order;
    sprite->setPosition(x, y);
    sprite->setScale(scale, scale);
    return sprite;
}

// Spreads a laid-out line by e pixels a glyph, keeping it centred.
void spaceLetters(elVisual2d& text, float e, size_t characters) {
    // e is in pixels, so it is divided by the line's x scale; a zero scale is taken as 1 so the
    // division never fails.
    const float scale = text.scale.x != 0.0f ? text.scale.x : 1.0f;
    bool first = true;
    for (elVisual2d::child* glyph = text.children.get(); glyph != nullptr;
         glyph = glyph->next.get()) {
        // The first glyph moves left by half of characters times e, and each later glyph moves
        // right by e. For 10 characters, e = 10 and scale 1, the first glyph moves by -50 and
        // every other glyph by +10.
        glyph->offset.x += first ? -static_cast<float>(characters) * e / 2.0f / scale : e / scale;
        first = false;
    }
}

}  // namespace

gaSplashScreen::~gaSplashScreen() {
    for (elSSP<elVisual2d>& sprite : sprites) sprite.release();
}

void gaSplashScreen::enter() {
    gaMenu::enter();
    elViewport* view = gaMainView();
    // Without a main viewport the menu's own viewWidth and viewHeight size the layout.
    const float w = view ? static_cast<float>(view->x1 - view->x0) : viewWidth;
    const float h = view ? static_cast<float>(view->y1 - view->y0) : viewHeight;
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    // Layout unit, for example 2 on a 2048-wide view, which puts the title at cx + 276 and cy -
    // 48.
    const float a = w / 1024.0f;
    sprites[kBackground] = image("FE/Splash", "SplashBG", cx, cy, 0, a);
    sprites[kTitle] = image("FE/Splash", "KestavoLogo", cx + 138.0f * a, cy - 24.0f * a, 10, a);
    sprites[kMaker] = image("FE/Splash", "DRLogo", 175.0f * a, h - 200.0f * a, 10, a);
    sprites[kEngine] = image("FE/Splash", "VarnelLogo", w - 175.0f * a, h - 200.0f * a, 10, a);

    elUIFont* font = gaUIScale::getFont(1);
    auto* prompt = new elVisual2d();
    prompt->drawOrder = 10;
    const char16_t* promptText = gaKeyText("TapToStart");
    if (font != nullptr) {
        elVec2 size;
        font->layoutText(size, promptText, prompt, nullptr, elVec2(cx + 138.0f * a, cy + 96.0f * a),
                         elUIFont::kCentre, elUIFont::kMiddle, 500.0f * a, -1.0f, 0.0f, 0.0f);
        // The letter gap e is 20 or 10 units, depending on whether high-resolution art is in use.
        const float e = (gaUIScale::isHighRes(false) ? 20.0f : 10.0f) * a;
        // n counts UTF-16 code units of the prompt.
        const size_t n = std::u16string(promptText).size();
        // Letters are spread only when the 500a wrap width is more than 0.7 of the spread line.
        // For example, with a = 1, a laid-out width of 200, n = 12 and e = 10: 0.7 × 320 = 224,
        // which is less than 500, so the line is spread.
        if (500.0f * a > 0.7f * (size.x + static_cast<float>(n) * e)) {
            spaceLetters(*prompt, e, n);
        }
    }
    // Stored even when there is no font, in which case it is an empty visual.
    sprites[kPrompt] = prompt;

    // A screen-sized item with no visual, so a tap anywhere reaches onButton.
    addMenuItem(new gaMenuItem(nullptr, w / 2.0f, h / 2.0f, view ? view->x1 : w,
                               view ? view->y1 : h, 0.0f, 0.0f),
                false);

    auto* notice = new elVisual2d();
    notice->drawOrder = 10;
    if (font != nullptr) {
        elVec2 size;
        // The notice wraps at half the screen width, truncated to whole pixels.
        const int32_t halfWidth = static_cast<int32_t>(w) / 2;
        font->layoutText(size, gaKeyText("Copyright"), notice, nullptr, elVec2(cx, cy + 272.0f * a),
                         elUIFont::kCentre, elUIFont::kMiddle, static_cast<float>(halfWidth), -1.0f,
                         0.0f, 0.0f);
    }
    sprites[kNotice] = notice;
    sprites[kAnimation] =
        image("Common/Animations", "Splash_Animation", cx - 300.0f * a, cy - 20.0f * a, 5, a);
    // Without a viewport the sprites are still built, and exit still releases them.
    if (view) {
        for (elSSP<elVisual2d>& sprite : sprites) view->addVisual(sprite.get());
    }
    if (elLayerFader* fader = elLayerFader::getInstance()) fader->startFade(1, 0.0f, 0.3f);
    gaJukebox::instance()->playNextTrack(true);
}

void gaSplashScreen::exit() {
    gaMenu::exit();
    elViewport* view = gaMainView();
    for (elSSP<elVisual2d>& sprite : sprites) {
        // Every slot is released even when no viewport exists, so the next enter starts from empty
        // slots.
        if (sprite && view) view->removeVisual(sprite.get());
        sprite.release();
    }
    removeTwinkles(view);
}

void gaSplashScreen::update() {
    gaMenu::update();
    // The turn is a fixed step per update and ignores the frame time, so its speed follows the
    // update rate.
    if (sprites[kAnimation]) sprites[kAnimation]->angle += 0.0025f;
}

void gaSplashScreen::onButton(int32_t /*id*/) {
    playMenuSound(gaSoundTable::instance()->get(gaSoundTable::kAccept), 1.0f);
    gaStateManager* front = gaStateManager::frontEnd();
    // If there is no front-end manager or no main menu state, the tap only plays the sound.
    if (gaState* menu = front != nullptr ? front->findState("gaMainMenu") : nullptr) {
        goToMenu(menu, true, 0.3f);
    }
}
