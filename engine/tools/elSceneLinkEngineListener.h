#pragma once

#include "engine/tools/elSceneLink.h"

// The engine's own live-edit commands: "MEMSTAT" n and "PERFBAR" n switch the memory and
// performance displays of the graphics device's debug overlay (n > 0 on, else off; no number
// changes nothing), and "mipbias" texture value sets the mip bias of the materials of that name
// in every cached model. It sends no reply.
class elSceneLinkEngineListener : public elSceneLink::listener {
public:
    static constexpr uint32_t kMemoryStatsFlag = 0x10;
    static constexpr uint32_t kPerformanceBarFlag = 0x02;

    bool onCommand(const char* line) override;
};
