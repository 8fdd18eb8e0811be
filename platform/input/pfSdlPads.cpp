/*
 * Maps SDL game controllers onto the four user slots. An event watch counts device arrivals and
 * removals in deviceChanges_. Each pad call locks SDL's joysticks and goes through controllerOf,
 * which rescans the slots through refreshSlots when that count has moved, and then reads or drives
 * the slot's controller. No call finds a controller before open or after close, and close skips
 * SDL calls once the controller subsystem is already shut down. Values are converted to the pad
 * layer's conventions: y axes point up and triggers become bytes.
 */
#include "platform/input/pfSdlPads.h"

#include <SDL.h>

#include <algorithm>

namespace {

SDL_GameController* asController(void* controller) {
    return static_cast<SDL_GameController*>(controller);
}

uint16_t buttonsOf(SDL_GameController* controller) {
    struct Mapping {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    static constexpr Mapping mappings[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, pfPadButton::dpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pfPadButton::dpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pfPadButton::dpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pfPadButton::dpadRight},
        {SDL_CONTROLLER_BUTTON_START, pfPadButton::start},
        {SDL_CONTROLLER_BUTTON_BACK, pfPadButton::back},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, pfPadButton::rightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pfPadButton::leftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pfPadButton::rightShoulder},
        {SDL_CONTROLLER_BUTTON_A, pfPadButton::a},
        {SDL_CONTROLLER_BUTTON_B, pfPadButton::b},
        {SDL_CONTROLLER_BUTTON_X, pfPadButton::x},
        {SDL_CONTROLLER_BUTTON_Y, pfPadButton::y},
    };
    uint16_t buttons = 0;
    for (const Mapping& mapping : mappings)
        if (SDL_GameControllerGetButton(controller, mapping.button)) buttons |= mapping.bit;
    return buttons;
}

int16_t axisOf(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return SDL_GameControllerGetAxis(controller, axis);
}

// SDL's y axes grow downwards.
int16_t upwards(int16_t y) { return static_cast<int16_t>(std::min(-int32_t(y), 32767)); }

// SDL's triggers run 0..32767.
uint8_t triggerByte(int16_t value) {
    int32_t clamped = std::clamp<int32_t>(value, 0, 32767);
    // Rounds to the nearest byte: 32767 gives 255, 16384 gives 128, and negative input clamps to
    // 0.
    return static_cast<uint8_t>((clamped * 255 + 16383) / 32767);
}

// The motors keep their speeds until told otherwise, but SDL wants a duration: its longest is
// a little over a minute.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;

// Event watch: counts the devices that come and go (userdata is the counter).
int SDLCALL countDeviceChange(void* counter, SDL_Event* event) {
    switch (event->type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            // Only the count matters: refreshSlots compares it with the count it last handled.
            static_cast<std::atomic<uint32_t>*>(counter)->fetch_add(1);
            break;
        default: break;
    }
    return 1;
}

}  // namespace

pfSdlPads::~pfSdlPads() { close(); }

bool pfSdlPads::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // The watch is added before the first scan, so no device change after that point goes
    // uncounted.
    SDL_AddEventWatch(countDeviceChange, &deviceChanges_);
    open_ = true;
    SDL_LockJoysticks();
    // Set one behind the current count, so the refreshSlots below cannot return early and the pads
    // already present are taken.
    slotsChanges_ = deviceChanges_.load() - 1;
    refreshSlots();
    SDL_UnlockJoysticks();
    return true;
}

void pfSdlPads::close() {
    if (!open_) return;
    pfRemovePadSource(this);
    open_ = false;
    // After SDL_Quit the controllers are gone already.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // The handles are dropped without closing, since SDL has already closed them.
        for (void*& controller : controllers_) controller = nullptr;
        return;
    }
    SDL_DelEventWatch(countDeviceChange, &deviceChanges_);
    SDL_LockJoysticks();
    // The controllers are closed under the joystick lock before the subsystem is shut down.
    for (uint32_t user = 0; user < pfPadUserCount; ++user) release(user);
    SDL_UnlockJoysticks();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void pfSdlPads::release(uint32_t user) {
    if (!controllers_[user]) return;
    SDL_GameControllerClose(asController(controllers_[user]));
    controllers_[user] = nullptr;
}

void pfSdlPads::refreshSlots() {
    uint32_t changes = deviceChanges_.load();
    // Nothing came or went since the last scan, so the slots stay as they are.
    if (changes == slotsChanges_) return;
    slotsChanges_ = changes;

    // Detached controllers free their slots first, so devices found in the scan below can take
    // those slots.
    for (uint32_t user = 0; user < pfPadUserCount; ++user)
        if (controllers_[user] && !SDL_GameControllerGetAttached(asController(controllers_[user])))
            release(user);

    int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        if (!SDL_IsGameController(device)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        bool taken = false;
        uint32_t freeSlot = pfPadUserCount;
        for (uint32_t user = 0; user < pfPadUserCount; ++user) {
            // A device already held under its instance ID is skipped, so each controller occupies
            // one slot. A new controller gets the lowest free slot.
            if (controllers_[user] && instanceIds_[user] == id) taken = true;
            if (!controllers_[user] && freeSlot == pfPadUserCount) freeSlot = user;
        }
        // With all four slots taken, further devices wait until a slot frees; that removal changes
        // the device count and triggers another scan.
        if (taken || freeSlot == pfPadUserCount) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(device);
        if (!controller) continue;
        controllers_[freeSlot] = controller;
        instanceIds_[freeSlot] = id;
        // Passes the slot number to SDL as the controller's player index.
        SDL_GameControllerSetPlayerIndex(controller, static_cast<int>(freeSlot));
    }
}

void* pfSdlPads::controllerOf(uint32_t user) {
    if (!open_ || user >= pfPadUserCount) return nullptr;
    refreshSlots();
    // Checked again even when no device event has come, so a controller that detached before its
    // removal event reads as empty.
    if (controllers_[user] && !SDL_GameControllerGetAttached(asController(controllers_[user])))
        release(user);
    return controllers_[user];
}

bool pfSdlPads::readPad(uint32_t user, pfPadGamepad& gamepad) {
    SDL_LockJoysticks();
    SDL_GameController* controller = asController(controllerOf(user));
    if (controller) {
        gamepad.buttons = buttonsOf(controller);
        gamepad.leftTrigger = triggerByte(axisOf(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        gamepad.rightTrigger = triggerByte(axisOf(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        gamepad.thumbLX = axisOf(controller, SDL_CONTROLLER_AXIS_LEFTX);
        gamepad.thumbLY = upwards(axisOf(controller, SDL_CONTROLLER_AXIS_LEFTY));
        gamepad.thumbRX = axisOf(controller, SDL_CONTROLLER_AXIS_RIGHTX);
        gamepad.thumbRY = upwards(axisOf(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    }
    SDL_UnlockJoysticks();
    // On false, the gamepad is left untouched.
    return controller != nullptr;
}

bool pfSdlPads::vibratePad(uint32_t user, const pfPadVibration& vibration) {
    SDL_LockJoysticks();
    SDL_GameController* controller = asController(controllerOf(user));
    if (controller)
        SDL_GameControllerRumble(controller, vibration.leftMotorSpeed, vibration.rightMotorSpeed,
                                 kRumbleMilliseconds);
    SDL_UnlockJoysticks();
    return controller != nullptr;
}

bool pfSdlPads::readBattery(uint32_t user, pfBatteryInformation& battery) {
    SDL_LockJoysticks();
    SDL_GameController* controller = asController(controllerOf(user));
    SDL_JoystickPowerLevel power = SDL_JOYSTICK_POWER_UNKNOWN;
    if (controller)
        power = SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(controller));
    SDL_UnlockJoysticks();

    // Reset first, so a wired pad reports level empty and every battery level reports wired as
    // false.
    battery = pfBatteryInformation();
    switch (power) {
        case SDL_JOYSTICK_POWER_WIRED: battery.wired = true; return true;
        case SDL_JOYSTICK_POWER_EMPTY: battery.level = pfBatteryLevel::empty; return true;
        case SDL_JOYSTICK_POWER_LOW: battery.level = pfBatteryLevel::low; return true;
        case SDL_JOYSTICK_POWER_MEDIUM: battery.level = pfBatteryLevel::medium; return true;
        case SDL_JOYSTICK_POWER_FULL: battery.level = pfBatteryLevel::full; return true;
        // Unknown power, or no controller, makes the query fail.
        default: return false;
    }
}
