#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/pfPads.h"

// A pad in slot 0 played from a script, one step per game frame: what the end-to-end and soak
// tests use to drive the real game through the same pad layer as a real controller. Only a
// program that is handed a script file on purpose (KESTAVO_INPUT_SCRIPT) plays one.
//
// One command a line; '#' starts a comment:
//   wait <state>                  rest until the program reports that state
//   idle <frames>                 rest
//   hold <controls> <frames>      hold the controls, e.g. "a", "up", "lt+lsleft"
//   press <controls>              hold them 4 frames, then rest 4
//   until <state> <controls>      press them again and again until the program reports that
//                                 state
//   random <frames> <seed> [<controls>]
//                                 random holds of the controls (every control by default)
//   shot <name>                   ask the frame capture preloaded by a test for the next frame
//                                 shown
//   focus / blur                  the program's windows gain / lose the input focus, as a
//                                 window manager tells them (a driver without one never does)
//   quit                          ask the program to end
// Controls: a b x y start back up down left right lb rb lt rt lsleft lsright lsup lsdown.
class pfPadScript : public pfPadSource {
public:
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr uint32_t kMaxFrames = 1000000;
    static constexpr uint32_t kPressFrames = 4;

    ~pfPadScript() override;

    // Reads the script; false with the line and the fault in error when any line is malformed
    // (nothing of it is kept then).
    bool parse(std::string_view text, std::string& error);
    bool load(const char* path, std::string& error);

    // Plays one frame. state: the name of what the program shows now.
    void advance(const char* state);
    bool quitRequested() const { return quit_; }
    bool finished() const { return next_ >= steps_.size() && !current_; }

    bool readPad(uint32_t user, pfPadGamepad& gamepad) override;
    bool vibratePad(uint32_t user, const pfPadVibration& vibration) override;
    bool readBattery(uint32_t user, pfBatteryInformation& battery) override;

private:
    enum class Kind { wait, until, hold, random, shot, focus, blur, quit };
    struct Step {
        Kind kind = Kind::hold;
        // The controls held, or those random may hold: bit i is the i-th control listed above.
        uint32_t controls = 0;
        uint32_t frames = 0;
        uint32_t seed = 0;
        std::string name;
    };

    void begin(const Step& step);
    void setPad(const pfPadGamepad& pad);
    pfPadGamepad randomPad();
    void requestShot(const std::string& name);
    static void sendFocus(bool gained);

    std::vector<Step> steps_;
    size_t next_ = 0;
    // The running step: frames left of it (a wait runs until its state).
    const Step* current_ = nullptr;
    uint32_t left_ = 0;
    uint32_t randomState_ = 0;
    uint32_t randomLeft_ = 0;
    bool quit_ = false;

    std::mutex mutex_;
    pfPadGamepad pad_;
};
