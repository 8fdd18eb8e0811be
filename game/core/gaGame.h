#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elGame.h"
#include "engine/core/elSSP.h"

class elViewport;

// One display mode offered to the options screen.
struct gaDisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t reserved[2];
};

// The game: the application the game thread drives. It owns the game's views, the offered
// display modes and the time scale; its update turns each frame into fixed 1/30 s substeps,
// publishes the game time of each and drives the active state manager once per substep. Its
// init makes every game singleton that lives for the whole run and requests the boot state.
class gaGame : public elGame {
public:
    static constexpr int32_t kViewCount = 12;
    static constexpr int32_t kWarpView = 2;
    static constexpr int32_t kGlowView = 3;
    static constexpr double kStep = 1.0 / 30.0;

    // The factory the program entry gives elGame::setFactory.
    static elGame* create();
    // The game object, made on first use (on the window thread, during start-up).
    static gaGame* instance() { return static_cast<gaGame*>(elGame::getInstance()); }

    // The unscaled length of the current substep, and that length times the time scale.
    static inline float stepTime = 0.0f;
    static inline float scaledStepTime = 0.0f;
    // The seed the constructor took from the performance counter and gave the game's random
    // word, so that every run draws its own numbers.
    static uint32_t randomSeed() { return s_randomSeed; }

    gaGame();
    ~gaGame() override;
    gaGame(const gaGame&) = delete;
    gaGame& operator=(const gaGame&) = delete;

    bool init() override;
    // The fonts are read by the first loading screen, before it builds any menu, rather than
    // at start: the first frames show no text, and reading them would hold back the first.
    void loadFonts();
    void update(int32_t frames, float frameTime) override;
    // A quit from inside a level leaves the level the way its own way out does: the screen
    // shown exits and the back end releases the level. Nothing once the level is left.
    void shutdown() override;
    const char* getTitle() override { return "Kestavo"; }

    // A new reference to view index; null when it is empty.
    elSSP<elViewport> getView(int32_t index) const;
    void createViews(bool warp, bool glow);
    void releaseViews();
    // View 1 (a second main view) is never made here: always false.
    bool getSecondViewInfo(int32_t& layer, int32_t& width, int32_t& height, uint8_t& flag) const;

    // The offered modes: at least 1024 x 720, no wider than 16:9, each size once, in the given
    // order; current is set to the index of the mode of currentWidth x currentHeight (else 0).
    static void filterDisplayModes(const gaDisplayMode* modes, int32_t count, uint32_t currentWidth,
                                   uint32_t currentHeight, std::vector<gaDisplayMode>& offered,
                                   int32_t& current);
    void buildDisplayModes();
    bool setDisplayMode(int32_t index, const bool* fullscreen);
    bool isFullscreen() const;
    const std::vector<gaDisplayMode>& getDisplayModes() const { return displayModes_; }
    int32_t getCurrentDisplayMode() const { return currentDisplayMode_; }

    elSSP<elViewport> views[kViewCount];
    int32_t viewsCreated = 0;
    uint8_t warpEnabled = 0;
    uint8_t glowEnabled = 0;
    float timeScale = 1.0f;
    // While set, the ship's death asks the level script's "playerDied".
    uint8_t scriptHooksOn = 1;

private:
    std::vector<gaDisplayMode> displayModes_;
    int32_t currentDisplayMode_ = 0;
    bool fontsLoaded_ = false;
    static inline uint32_t s_randomSeed = 0;
};
