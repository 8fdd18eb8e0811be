#include "engine/tools/elSceneLinkEngineListener.h"

#include <cstring>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/tools/elSceneLinkParse.h"

namespace {

// Sets or clears the debug-display bit from the line's number; no number changes nothing.
void switchFlag(uint32_t flag, const char* arguments) {
    int32_t value = 0;
    wsGraphicsDevice* device = wsGraphicsDevice::get();
    if (!parseInt(value, arguments) || !device) return;
    if (value > 0)
        device->debugFlags |= flag;
    else
        device->debugFlags &= ~flag;
}

}  // namespace

bool elSceneLinkEngineListener::onCommand(const char* line) {
    char command[64];
    const size_t consumed = parseWord(command, sizeof command, line);
    if (!consumed) return false;
    const char* arguments = line + consumed;
    if (std::strcmp(command, "MEMSTAT") == 0) {
        switchFlag(kMemoryStatsFlag, arguments);
        return true;
    }
    if (std::strcmp(command, "PERFBAR") == 0) {
        switchFlag(kPerformanceBarFlag, arguments);
        return true;
    }
    if (std::strcmp(command, "mipbias") == 0) {
        const elLinkWord texture(arguments);
        float bias = 0.0f;
        if (!texture || !parseFloat(bias, arguments + texture.consumed)) return false;
        // Only a look-up among the cached models' materials; the name never becomes a path.
        if (elGraphicsDevice* device = elGraphicsDevice::getInstance())
            device->setModelsMipBias(texture.text, bias);
        return true;
    }
    return false;
}
