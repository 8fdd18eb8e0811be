/*
 * Turns a text script into a list of steps and plays them, one call to advance per frame. The
 * resulting pad goes into pad_ for slot 0, which the pad layer reads under mutex_. parse checks
 * every line before it replaces the steps and restarts playback, and load only reads the bytes and
 * hands them to parse. Within one call, advance runs instant steps (shot, focus, blur, quit) and
 * finished holds, then stops at the first step that needs the frame. Controls are bit masks over
 * kControls, and padOf turns a mask into a pad.
 */
#include "platform/input/pfPadScript.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

struct Control {
    const char* name;
    pfPadGamepad pad;
};

constexpr int16_t kFull = 32767;

// The order fixes each control's bit in a mask: a is bit 0, lt bit 12, lsdown bit 17. Triggers
// press fully at 255, and a stick direction sets one axis to full deflection.
const Control kControls[] = {
    {"a", {pfPadButton::a}},
    {"b", {pfPadButton::b}},
    {"x", {pfPadButton::x}},
    {"y", {pfPadButton::y}},
    {"start", {pfPadButton::start}},
    {"back", {pfPadButton::back}},
    {"up", {pfPadButton::dpadUp}},
    {"down", {pfPadButton::dpadDown}},
    {"left", {pfPadButton::dpadLeft}},
    {"right", {pfPadButton::dpadRight}},
    {"lb", {pfPadButton::leftShoulder}},
    {"rb", {pfPadButton::rightShoulder}},
    {"lt", {0, 255}},
    {"rt", {0, 0, 255}},
    {"lsleft", {0, 0, 0, -kFull}},
    {"lsright", {0, 0, 0, kFull}},
    {"lsup", {0, 0, 0, 0, kFull}},
    {"lsdown", {0, 0, 0, 0, -kFull}},
};

constexpr uint32_t kControlCount = sizeof kControls / sizeof kControls[0];
// All 18 bits set (0x3FFFF): the control set random uses when no list is given.
constexpr uint32_t kEveryControl = (1u << kControlCount) - 1;

// The pad holding the controls of a mask (bit i: kControls[i]); of two stick directions on one
// axis the later wins.
pfPadGamepad padOf(uint32_t mask) {
    pfPadGamepad pad;
    for (uint32_t i = 0; i < kControlCount; ++i) {
        if (!(mask & (1u << i))) continue;
        const pfPadGamepad& c = kControls[i].pad;
        pad.buttons |= c.buttons;
        pad.leftTrigger |= c.leftTrigger;
        pad.rightTrigger |= c.rightTrigger;
        // Buttons and triggers combine by OR, but a stick axis is overwritten, so "lsleft+lsright"
        // ends with thumbLX at +32767.
        if (c.thumbLX) pad.thumbLX = c.thumbLX;
        if (c.thumbLY) pad.thumbLY = c.thumbLY;
    }
    return pad;
}

// The mask of a word like "a+up"; false for an unknown or missing control.
bool parseControls(const std::string& word, uint32_t& mask) {
    // getline yields no empty part after a trailing '+', so that case is rejected here. An empty
    // part elsewhere, as in "a++b" or "+a", matches no name and fails below. Example: "lt+lsleft"
    // sets bits 12 and 14, giving the mask 0x5000.
    if (word.empty() || word.back() == '+') return false;
    std::stringstream parts(word);
    std::string part;
    mask = 0;
    while (std::getline(parts, part, '+')) {
        uint32_t found = kControlCount;
        for (uint32_t i = 0; i < kControlCount; ++i)
            if (part == kControls[i].name) found = i;
        if (found == kControlCount) return false;
        mask |= 1u << found;
    }
    return true;
}

bool parseCount(const std::string& word, uint32_t low, uint32_t high, uint32_t& value) {
    // At most ten digits keep the number below 2^64, so the 64-bit accumulation cannot wrap before
    // the range check. Leading zeros are accepted.
    if (word.empty() || word.size() > 10) return false;
    uint64_t number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number < low || number > high) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// State and shot names: letters, digits, '_', '-' and '.', not starting with '.'.
bool isName(const std::string& word) {
    if (word.empty() || word.size() > 63 || word[0] == '.') return false;
    for (char c : word) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}

// Xorshift generator. A zero state stays zero for ever, which is why begin never seeds it with 0.
uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

pfPadScript::~pfPadScript() { pfRemovePadSource(this); }

bool pfPadScript::parse(std::string_view text, std::string& error) {
    std::vector<Step> steps;
    // load reads one byte past the limit, so an oversized file reaches this check instead of being
    // cut short.
    if (text.size() > kMaxBytes) {
        error = "the script is longer than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        error = "the script holds a NUL byte";
        return false;
    }
    std::stringstream lines{std::string(text)};
    std::string line;
    for (uint32_t number = 1; std::getline(lines, line); ++number) {
        // Everything from '#' on is dropped before the line is split into words, so a '#' inside a
        // word also ends the line.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::vector<std::string> word;
        for (std::string w; words >> w;) word.push_back(w);
        if (word.empty()) continue;
        const std::string& command = word[0];
        const size_t count = word.size();
        Step step;
        bool ok = false;
        if (command == "wait" && count == 2) {
            step.kind = Kind::wait;
            step.name = word[1];
            ok = isName(step.name);
        } else if (command == "until" && count == 3) {
            step.kind = Kind::until;
            step.name = word[1];
            ok = isName(step.name) && parseControls(word[2], step.controls);
        } else if (command == "idle" && count == 2) {
            // An idle step is a hold of no controls, since Step's default kind is hold. It
            // publishes a neutral pad for its frames.
            ok = parseCount(word[1], 1, kMaxFrames, step.frames);
        } else if (command == "hold" && count == 3) {
            ok = parseControls(word[1], step.controls) &&
                 parseCount(word[2], 1, kMaxFrames, step.frames);
        } else if (command == "press" && count == 2) {
            // press becomes two steps: a hold of the controls for kPressFrames, then a hold of
            // nothing for kPressFrames.
            step.frames = kPressFrames;
            ok = parseControls(word[1], step.controls);
            if (ok) {
                steps.push_back(step);
                step = Step();
                step.frames = kPressFrames;
            }
        } else if (command == "random" && (count == 3 || count == 4)) {
            step.kind = Kind::random;
            ok = parseCount(word[1], 1, kMaxFrames, step.frames) &&
                 parseCount(word[2], 0, UINT32_MAX, step.seed);
            // Without a control list, random may hold any control. A given list replaces this
            // mask.
            step.controls = kEveryControl;
            if (count == 4) ok = ok && parseControls(word[3], step.controls);
        } else if (command == "shot" && count == 2) {
            step.kind = Kind::shot;
            step.name = word[1];
            ok = isName(step.name);
        } else if ((command == "focus" || command == "blur") && count == 1) {
            step.kind = command == "focus" ? Kind::focus : Kind::blur;
            ok = true;
        } else if (command == "quit" && count == 1) {
            step.kind = Kind::quit;
            ok = true;
        }
        if (!ok) {
            // The steps parsed so far are discarded, so a failed parse leaves the previous script
            // and its playback position untouched.
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        steps.push_back(step);
    }
    // Playback restarts from the first step. current_ is reset because it pointed into the vector
    // that was just replaced.
    steps_ = std::move(steps);
    next_ = 0;
    current_ = nullptr;
    left_ = 0;
    quit_ = false;
    return true;
}

bool pfPadScript::load(const char* path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot open ") + path;
        return false;
    }
    std::string text(kMaxBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount gives the bytes actually read, so a shorter file shrinks the buffer to its own size.
    text.resize(static_cast<size_t>(file.gcount()));
    return parse(text, error);
}

void pfPadScript::begin(const Step& step) {
    current_ = &step;
    left_ = step.frames;
    if (step.kind == Kind::random) {
        // A zero seed becomes 1 because the xorshift state would otherwise stay 0. randomLeft_ set
        // to 0 makes the first frame draw a pad.
        randomState_ = step.seed ? step.seed : 1;
        randomLeft_ = 0;
    }
}

void pfPadScript::advance(const char* state) {
    for (;;) {
        if (!current_) {
            // Past the last step, the pad is set neutral on every frame and finished reports true.
            if (next_ >= steps_.size()) {
                setPad(pfPadGamepad());
                return;
            }
            begin(steps_[next_++]);
        }
        const Step& step = *current_;
        switch (step.kind) {
            case Kind::wait:
                // A matched state breaks out of the switch. The code after the switch then clears
                // current_, and the next step starts in the same frame.
                if (state && step.name == state) break;
                setPad(pfPadGamepad());
                return;
            case Kind::until:
                if (state && step.name == state) break;
                // Here left_ cycles 0..7: frames 0-3 hold the controls and frames 4-7 rest, so an
                // until repeats a press until the state appears.
                setPad(left_ < kPressFrames ? padOf(step.controls) : pfPadGamepad());
                left_ = (left_ + 1) % (2 * kPressFrames);
                return;
            // Instant steps take no frame. After acting they break out, and the loop starts the
            // next step in this same call.
            case Kind::shot: requestShot(step.name); break;
            case Kind::focus: sendFocus(true); break;
            case Kind::blur: sendFocus(false); break;
            case Kind::quit: quit_ = true; break;
            case Kind::hold:
                // A hold whose frames have run out ends without publishing anything, so the next
                // step sets this frame's pad.
                if (left_ == 0) break;
                --left_;
                setPad(padOf(step.controls));
                return;
            case Kind::random:
                if (left_ == 0) break;
                --left_;
                if (randomLeft_ == 0) {
                    setPad(randomPad());
                    // Each drawn pad lasts 2 + r % 11 frames, that is 2 to 12. randomLeft_ counts
                    // this down apart from left_, so a pad may be cut short when the step ends.
                    randomLeft_ = 2 + nextRandom(randomState_) % 11;
                }
                --randomLeft_;
                return;
        }
        current_ = nullptr;
        left_ = 0;
    }
}

pfPadGamepad pfPadScript::randomPad() {
    // Each allowed control is held with a chance of one in three.
    uint32_t mask = 0;
    for (uint32_t i = 0; i < kControlCount; ++i)
        if ((current_->controls & (1u << i)) && nextRandom(randomState_) % 3 == 0) mask |= 1u << i;
    return padOf(mask);
}

void pfPadScript::requestShot(const std::string& name) {
    // The capture is the test's library preloaded into the program; without it a shot is lost,
    // and said so.
    using Capture = void (*)(const char*);
    // Looked up by name across the whole process at each shot, so the capture needs no link-time
    // dependency.
    auto capture = reinterpret_cast<Capture>(dlsym(RTLD_DEFAULT, "kestavoCaptureFrame"));
    if (capture)
        capture(name.c_str());
    else
        std::fprintf(stderr, "input script: no frame capture for the shot %s\n", name.c_str());
}

void pfPadScript::sendFocus(bool gained) {
    // Through SDL's queue, so the window thread's pump sees what a window manager would send.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // Only window IDs 1 to 16 are tried. Each window that exists gets its own focus event.
    for (Uint32 id = 1; id <= 16; ++id) {
        if (!SDL_GetWindowFromID(id)) continue;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    }
}

void pfPadScript::setPad(const pfPadGamepad& pad) {
    std::lock_guard<std::mutex> lock(mutex_);
    pad_ = pad;
}

bool pfPadScript::readPad(uint32_t user, pfPadGamepad& gamepad) {
    // Only slot 0 exists; every other user reads as empty.
    if (user != 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    gamepad = pad_;
    return true;
}

// Vibration is accepted for slot 0 and otherwise ignored.
bool pfPadScript::vibratePad(uint32_t user, const pfPadVibration&) { return user == 0; }

bool pfPadScript::readBattery(uint32_t user, pfBatteryInformation& battery) {
    if (user != 0) return false;
    // The script's pad always reports itself as wired at full level.
    battery.wired = true;
    battery.level = pfBatteryLevel::full;
    return true;
}
