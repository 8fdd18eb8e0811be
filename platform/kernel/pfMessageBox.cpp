/*
 * Reports a message on standard error first, then hands it to a test hook if one is installed, or
 * else shows an SDL box when a display seems present. The hook runs while hookMutex is held, so it
 * must not call pfSetMessageBoxHook.
 */
#include "platform/kernel/pfMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex hookMutex;
pfMessageBoxHook messageHook;

bool displayAvailable() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    // These SDL drivers never show a window, whatever the display variables say.
    if (driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) return false;
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

Uint32 flagsFor(pfMessageIcon icon) {
    switch (icon) {
        case pfMessageIcon::warning: return SDL_MESSAGEBOX_WARNING;
        case pfMessageIcon::information: return SDL_MESSAGEBOX_INFORMATION;
        case pfMessageIcon::error: break;
    }
    // error, and any value outside the enum, map to the error box.
    return SDL_MESSAGEBOX_ERROR;
}

}  // namespace

void pfShowMessageBox(const char* text, const char* caption, pfMessageIcon icon) {
    text = text ? text : "";
    caption = caption ? caption : "";
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        if (messageHook) {
            messageHook(text, caption);
            return;
        }
    }
    if (displayAvailable()) SDL_ShowSimpleMessageBox(flagsFor(icon), caption, text, nullptr);
}

void pfSetMessageBoxHook(pfMessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    messageHook = std::move(hook);
}
