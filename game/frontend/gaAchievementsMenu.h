#pragma once

#include <cstdint>

#include "engine/core/elVec2.h"
#include "game/frontend/gaStats.h"

// The achievements list: one row per achievement, its icon, title and description, awarded
// ones at full strength and the others dimmed. Built, scrolled and left like the statistics.
class gaAchievementsMenu : public gaStats {
public:
    void loadResources() override;
    void releaseResources() override;
    void loadTextures(int32_t part) override;
    void releaseTextures(int32_t part) override;
    void enter() override;
    void exit() override;
    void update() override;

private:
    elVec2 createRow(int32_t id, float x, float y);
};
