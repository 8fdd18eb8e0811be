// Display switches on the command line and the display-settings file "graphics.dat".
#include <cstring>

#include "engine/files/elSaveDevice.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsWindow.h"
#include "platform/window/pfKeyboard.h"

namespace {

constexpr const char* kSettingsFile = "graphics.dat";
// Four little-endian words in this order: width, height, flag bits, then maxAnisotropy, as
// saveSettings writes them; loadSettings deletes any file shorter than this.
constexpr uint32_t kSettingsBytes = 16;
// Upper bound for a stored width or height; a larger value makes loadSettings delete the file.
constexpr uint32_t kLargestSide = 30000;

namespace settingsFlag {
// Bits of the third stored word; loadSettings ignores any other bits and saveSettings never sets
// them.
constexpr uint32_t fullscreen = 0x1;
constexpr uint32_t fxaa = 0x2;
constexpr uint32_t halfRate = 0x4;
}  // namespace settingsFlag

// One switch with up to two screen sizes; a width of 0 in the second slot means a single screen,
// because the copy loop in parseCommandLine stops at it.
struct ScreenPreset {
    const char* name;
    uint32_t width[2];
    uint32_t height[2];
    bool sixteenBit;
};

// The first of these in this order that occurs anywhere sets the screens.
constexpr ScreenPreset kPresets[] = {
    {"-720", {1280, 0}, {720, 0}, false},     {"-1050", {1680, 0}, {1050, 0}, false},
    {"-1080", {1920, 0}, {1080, 0}, false},   {"-vita", {960, 0}, {544, 0}, false},
    {"-480", {800, 0}, {480, 0}, true},       {"-atrix4g", {960, 0}, {540, 0}, true},
    {"-800", {1280, 0}, {800, 0}, true},      {"-752", {1280, 0}, {752, 0}, true},
    {"-kindlefire", {1024, 0}, {580, 0}, true}, {"-600", {1024, 0}, {600, 0}, true},
    {"-iphone5", {1136, 0}, {640, 0}, true},  {"-iphone4", {960, 0}, {640, 0}, true},
    {"-iphone", {480, 0}, {320, 0}, true},    {"-ipad", {1024, 0}, {768, 0}, false},
    {"-retina", {2048, 0}, {1536, 0}, false}, {"-wiiu", {1280, 854}, {720, 480}, false},
    {"-wii", {640, 0}, {456, 0}, false},      {"-3ds", {400, 320}, {240, 240}, false},
};

// The decimal integer at the start of text (blanks skipped, optional sign, digits up to the
// first other character; 0 without digits), held within 32 bits.
int32_t leadingInteger(const char* text, const char* end) {
    while (text < end && (*text == ' ' || *text == '\t')) ++text;
    bool negative = false;
    if (text < end && (*text == '-' || *text == '+')) negative = *text++ == '-';
    int64_t value = 0;
    while (text < end && *text >= '0' && *text <= '9') {
        // Once the value passes INT32_MAX, further digits are skipped rather than added, so the
        // 64-bit value cannot overflow: "99999999999" stops at 9999999999 and is clamped to
        // INT32_MAX below.
        if (value <= INT32_MAX) value = value * 10 + (*text - '0');
        ++text;
    }
    if (negative) value = -value;
    // Clamping after the sign keeps "-2147483648" exact, since 2147483648 negated is INT32_MIN.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Little-endian whatever the host order: bytes 00 04 00 00 give 1024; writeWord is the inverse.
uint32_t readWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void writeWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Switches only turn settings on; screens is always rebuilt. A null line acts as an empty one and
// leaves the single 1024x768 screen.
void wsRenderer::parseCommandLine(const char* commandLine) {
    const char* line = commandLine ? commandLine : "";
    auto has = [line](const char* name) { return strstr(line, name) != nullptr; };

    if (has("-fullscreen")) fullscreen = true;
    if (has("-skiprequirements")) skipRequirements = true;
    // x runs from after '=' to the comma, and y from after the comma to the next blank or the end:
    // "-windowpos=100,-20 -fxaa" gives 100 and -20. Without a comma, neither coordinate changes.
    if (const char* position = strstr(line, "-windowpos=")) {
        const char* rest = position + strlen("-windowpos=");
        if (const char* comma = strchr(rest, ',')) {
            const char* yEnd = strchr(comma + 1, ' ');
            windowX = leadingInteger(rest, comma);
            windowY = leadingInteger(comma + 1, yEnd ? yEnd : comma + 1 + strlen(comma + 1));
        }
    }
    // -fxaa wins over any -Nxaa switch and turns multisampling off. Otherwise the first of 2, 4
    // and 8 that is found sets both sample counts and turns off FXAA, offscreen rendering and the
    // depth target.
    if (has("-fxaa")) {
        fxaa = true;
        multiSampleRequest = 0;
        displayMultiSample = 0;
    } else {
        uint32_t samples = has("-2xaa") ? 2 : has("-4xaa") ? 4 : has("-8xaa") ? 8 : 0;
        if (samples) {
            multiSampleRequest = samples;
            displayMultiSample = samples;
            fxaa = false;
            offscreenRendering = false;
            depthTargetWanted = false;
        }
    }
    if (has("-16bit")) sixteenBit = true;
    if (has(wsRendererPassTimes::kSwitch)) passTimes.setEnabled(true);

    screens.clear();
    // Matching is by substring, so a name contained in a longer one must come after it. "-iphone"
    // follows "-iphone5" and "-iphone4", and "-wii" follows "-wiiu"; otherwise "-wiiu" would pick
    // the single 640x456 screen.
    for (const ScreenPreset& preset : kPresets) {
        if (!has(preset.name)) continue;
        for (int i = 0; i < 2 && preset.width[i]; ++i)
            screens.push_back(ScreenSize{preset.width[i], preset.height[i]});
        if (preset.sixteenBit) sixteenBit = true;
        break;
    }
    if (screens.empty()) screens.push_back(ScreenSize{1024, 768});
}

// Returns true only for a full record in range, which then sets the display size, fullscreen,
// FXAA, half rate, anisotropy and the first screen. A failed open leaves the file in place, while
// a short or out-of-range record is deleted.
bool wsRenderer::loadSettings() {
    // Holding both at start ignores a bad file.
    if (pfIsKeyPhysicallyDown(pfVk::shift) && pfIsKeyPhysicallyDown(pfVk::control)) return false;
    elSaveDevice* save = elSaveDevice::getCurrent();
    if (!save || !save->open(kSettingsFile, elSaveDevice::kReadOnly)) return false;

    uint8_t bytes[kSettingsBytes] = {};
    int32_t count = 0;
    bool read = save->read(0, bytes, kSettingsBytes, count);
    save->close();
    if (!read || count < static_cast<int32_t>(kSettingsBytes)) {
        save->remove(kSettingsFile);
        return false;
    }
    uint32_t width = readWord(bytes);
    uint32_t height = readWord(bytes + 4);
    uint32_t flags = readWord(bytes + 8);
    // No display is 0 pixels wide or high: such a file would shrink the window to nothing on
    // every start, so it goes like one that is too large.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        save->remove(kSettingsFile);
        return false;
    }

    displayWidth = width;
    displayHeight = height;
    fullscreen = (flags & settingsFlag::fullscreen) != 0;
    fxaa = (flags & settingsFlag::fxaa) != 0;
    halfRate = (flags & settingsFlag::halfRate) != 0;
    maxAnisotropy = static_cast<int32_t>(readWord(bytes + 12));
    // Passes the loaded size and fullscreen flag to the current window, if there is one.
    if (wsWindow* window = wsWindow::get()) setWindowFullscreen(*window, width, height, fullscreen);
    // Only the first screen is replaced, so a preset's second screen stays.
    if (screens.empty()) screens.push_back(ScreenSize{});
    screens[0] = ScreenSize{width, height};
    return true;
}

// Stores the back-buffer size and windowed state the device presents with, not displayWidth,
// displayHeight or fullscreen. They are read under displayLock so they all come from one state.
// The file is closed even after a failed write, and either failure returns false.
bool wsRenderer::saveSettings() {
    elSaveDevice* save = elSaveDevice::getCurrent();
    if (!save) return false;
    if (!save->exists(kSettingsFile) && !save->create(kSettingsFile, kSettingsBytes))
        return false;
    if (!save->open(kSettingsFile, elSaveDevice::kReadWrite)) return false;

    uint8_t bytes[kSettingsBytes];
    {
        std::lock_guard<std::mutex> lock(displayLock);
        writeWord(bytes, presentParameters.backBufferWidth);
        writeWord(bytes + 4, presentParameters.backBufferHeight);
        uint32_t flags = presentParameters.windowed ? 0 : settingsFlag::fullscreen;
        if (fxaa) flags |= settingsFlag::fxaa;
        if (halfRate) flags |= settingsFlag::halfRate;
        writeWord(bytes + 8, flags);
        writeWord(bytes + 12, static_cast<uint32_t>(maxAnisotropy));
    }
    bool written = save->write(0, bytes, kSettingsBytes);
    return save->close() && written;
}
