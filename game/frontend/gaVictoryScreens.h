#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/elSSP.h"
#include "game/frontend/gaMenu.h"
#include "game/frontend/gaVictoryPage.h"

class elVisual2d;

// The page between the achievements and the results: a won level that names a victory image
// shows it full screen with its victory text until a tap or a button; any other level passes
// straight on. The state that follows and the level to show are set before each entry. The
// pictures' texture sets are loaded on entering with a page and released with the back end's
// resources, so that they do not pile up from level to level.
class gaVictoryScreens : public gaMenu {
public:
    static gaVictoryScreens* instance();

    gaVictoryScreens();
    ~gaVictoryScreens() override;

    virtual void setNextState(gaState* state) { nextState_ = state; }
    virtual void setKind(int32_t level) { kind_ = level; }

    // Lets go of the pictures of the pages shown while the back end was loaded.
    void releaseResources() override;
    void enter() override;
    void exit() override;
    void update() override;
    void onButton(int32_t id) override;
    void onInputDeviceChanged(bool pad) override;

    bool hasPage() const { return hasPage_; }
    const char* getTextureSet() const { return textureSet_; }

private:
    elSSP<elVisual2d> image_;
    elSSP<elVisual2d> text_;
    elSSP<elVisual2d> prompt_;
    elSSP<elVisual2d> promptGlyphs_;
    bool hasPage_ = false;
    gaState* nextState_ = nullptr;
    int32_t kind_ = -1;
    char textureSet_[gaVictoryPage::kPathSize] = {};
    // Texture sets loaded for pages, each once.
    std::vector<std::string> loadedSets_;
};
