// The display-settings file ("graphics.dat") read from the save device at start-up, then the
// device made on the null backend with what it set, as the renderer's start-up does.
#include <string>

#include "engine/graphics/wsRenderer.h"
#include "platform/kernel/pfMessageBox.h"
#include "tests/support/memorySaveDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        pfSetMessageBoxHook([](const char*, const char*) {});
        return true;
    }();
    (void)quiet;
    MemorySaveDevice save;
    save.files["graphics.dat"] = std::string(reinterpret_cast<const char*>(data), size);
    elSaveDevice::setCurrent(&save);
    {
        wsRenderer renderer;
        renderer.backend = pfGraphicsBackend::null;
        renderer.d3d = pfCreateGraphics(pfGraphicsBackend::null);
        if (renderer.createFrameEvents()) {
            renderer.parseCommandLine("");
            renderer.layoutScreens();
            renderer.loadSettings();
            if (renderer.createDevice()) renderer.saveSettings();
        }
    }
    elSaveDevice::setCurrent(nullptr);
    return 0;
}
