/*
 * Keeps a registry of window classes, a list of live windows and one message queue, all as
 * file-level state used from the window thread. pfCreateWindow binds an SDL window to a pfWindow
 * through SDL window data, counts it against its class and sends it the create message before
 * returning; pfDestroyWindow undoes each of those steps and drops the window's queued messages.
 * pfPeekMessage fills the queue from SDL events through pfTranslateEvent, tracking the foreground
 * window on the way, and pfDispatchMessage hands each message to its window's procedure. The
 * remaining functions map window, cursor and display queries onto SDL calls, and most do nothing
 * or return false for a null window.
 */
#include "platform/window/pfWindow.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/window/pfWindowSdl.h"

// Wraps an SDL cursor; sdl may be null when SDL could not make the cursor, and pfSetCursor then
// falls back to SDL's default cursor.
struct pfCursor {
    SDL_Cursor* sdl;
};

// The handle for one top-level window. className finds the class entry whose window count drops on
// destroy, procedure is copied from the class at creation so dispatch needs no lookup, and style
// is the last style given, as pfGetWindowStyle reports it.
class pfWindow {
public:
    SDL_Window* sdl = nullptr;
    std::string className;
    pfWindowProcedure procedure = nullptr;
    void* userData = nullptr;
    uint32_t style = 0;
};

namespace {

// Window-thread state of the window system.
struct ClassEntry {
    pfWindowClass description;
    // Owns the string that description.name points into, so the caller's name need not outlive
    // registration.
    std::string name;
    // Live windows of the class; while this is above zero, pfUnregisterWindowClass refuses.
    uint32_t windows = 0;
};
std::map<std::string, ClassEntry> classes;
// Every live window in creation order; an SDL_QUIT event queues a close for each of them.
std::vector<pfWindow*> windows;
// Messages translated from SDL events and not yet taken by pfPeekMessage, oldest first.
std::deque<pfQueuedMessage> queue;
// The window that last gained the focus and has not lost it since; null when the focus is on no
// window of ours.
pfWindow* foreground = nullptr;

// Name under which each SDL window stores its pfWindow, so that events, which carry only window
// ids, can be mapped back.
const char* const windowKey = "pfWindow";

pfWindow* windowOfId(uint32_t id) {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    // SDL windows not made by pfCreateWindow have no data under this name and map to null.
    return sdl ? static_cast<pfWindow*>(SDL_GetWindowData(sdl, windowKey)) : nullptr;
}

// The window an event belongs to, or null for events of no window of ours.
pfWindow* targetOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return windowOfId(event.window.windowID);
        case SDL_KEYDOWN:
        case SDL_KEYUP: return windowOfId(event.key.windowID);
        case SDL_MOUSEMOTION: return windowOfId(event.motion.windowID);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return windowOfId(event.button.windowID);
        case SDL_MOUSEWHEEL: return windowOfId(event.wheel.windowID);
        default: return nullptr;
    }
}

// Translates one SDL event and appends its messages for the target window; events that translate
// to nothing or belong to no window of ours are dropped.
void queueEvent(const SDL_Event& event) {
    pfMessage messages[pfMaxMessagesPerEvent];
    int count = pfTranslateEvent(&event, messages);
    if (count == 0) return;
    // pfTranslateEvent turns a quit into a single close, and a quit has no window id, so it is
    // handled before targetOf.
    if (event.type == SDL_QUIT) {
        // The session ends: every window is asked to close.
        for (pfWindow* window : windows) queue.push_back(pfQueuedMessage{window, messages[0]});
        return;
    }
    pfWindow* window = targetOf(event);
    if (!window) return;
    for (int i = 0; i < count; ++i) {
        // The foreground is updated when the message is queued, before it is dispatched. A focus
        // loss clears it only for the current foreground window: if window A's loss arrives after
        // window B's gain, B stays foreground.
        if (messages[i].message == pfMsg::activate) {
            if (messages[i].wParam != pfActivate::inactive) {
                foreground = window;
            } else if (foreground == window) {
                foreground = nullptr;
            }
        }
        queue.push_back(pfQueuedMessage{window, messages[i]});
    }
}

}  // namespace

SDL_Window* pfSdlWindowOf(pfWindow* window) { return window ? window->sdl : nullptr; }

void pfPrepareGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool pfKeepGlDriverLoaded() {
    // Runs once: this video init is never quit, so SDL's count of video users stays above zero and
    // the GL library stays loaded for the process. The attributes are set before the library is
    // loaded, and a failed first attempt is kept and never retried.
    static const bool loaded = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 &&
                               (pfPrepareGlAttributes(), SDL_GL_LoadLibrary(nullptr) == 0);
    return loaded;
}

bool pfRegisterWindowClass(const pfWindowClass& windowClass) {
    if (!windowClass.name || !*windowClass.name || !windowClass.procedure) return false;
    std::string name = windowClass.name;
    if (classes.count(name)) return false;
    // description.name is pointed at the entry's own copy; map nodes do not move, so the pointer
    // stays valid until the entry is erased.
    ClassEntry& entry = classes[name];
    entry.name = name;
    entry.description = windowClass;
    entry.description.name = entry.name.c_str();
    return true;
}

bool pfUnregisterWindowClass(const char* name) {
    auto found = name ? classes.find(name) : classes.end();
    if (found == classes.end() || found->second.windows > 0) return false;
    classes.erase(found);
    return true;
}

pfWindow* pfCreateWindow(const char* className, const char* title, uint32_t style, int32_t x,
                         int32_t y, int32_t width, int32_t height, void* parameter) {
    auto found = className ? classes.find(className) : classes.end();
    if (found == classes.end() || width <= 0 || height <= 0) return nullptr;
    // Each window takes its own reference on the video subsystem, released by pfDestroyWindow or
    // on the failure path below, on top of the lasting one held by pfKeepGlDriverLoaded.
    if (!pfKeepGlDriverLoaded() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // Set again for each window, since the OpenGL window is made with whatever attributes are
    // current.
    pfPrepareGlAttributes();
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & pfWindowStyle::popup) flags |= SDL_WINDOW_BORDERLESS;
    // pfDefaultPosition becomes SDL_WINDOWPOS_UNDEFINED so the window system places the window;
    // any other value is used as a desktop coordinate.
    int sdlX = x == pfDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : x;
    int sdlY = y == pfDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : y;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", sdlX, sdlY, width, height, flags);
    if (!sdl) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    pfWindow* window = new pfWindow;
    window->sdl = sdl;
    window->className = found->first;
    window->procedure = found->second.description.procedure;
    window->style = style;
    // The window is fully registered (data, class count, list) before the create message, so the
    // procedure can already use it and a refusal is undone by pfDestroyWindow alone.
    SDL_SetWindowData(sdl, windowKey, window);
    ++found->second.windows;
    windows.push_back(window);
    pfWindowCreateInfo info{parameter, style, x, y, width, height};
    // A zero answer destroys the window, releasing its class count and video reference, and the
    // caller gets null.
    if (window->procedure(window, pfMsg::create, 0, reinterpret_cast<intptr_t>(&info)) == 0) {
        pfDestroyWindow(window);
        return nullptr;
    }
    return window;
}

bool pfDestroyWindow(pfWindow* window) {
    if (!window) return false;
    // Queued messages of this window are dropped so that no later pfDispatchMessage calls into the
    // deleted window.
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const pfQueuedMessage& m) { return m.window == window; }),
                queue.end());
    if (foreground == window) foreground = nullptr;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    auto found = classes.find(window->className);
    if (found != classes.end()) --found->second.windows;
    SDL_DestroyWindow(window->sdl);
    delete window;
    // Releases the video reference taken in pfCreateWindow.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void pfShowWindow(pfWindow* window, pfShowCommand command) {
    if (!window) return;
    switch (command) {
        case pfShowCommand::hide: SDL_HideWindow(window->sdl); break;
        // Each shown state calls SDL_ShowWindow first, because windows are created hidden.
        case pfShowCommand::normal:
            SDL_ShowWindow(window->sdl);
            SDL_RestoreWindow(window->sdl);
            break;
        case pfShowCommand::minimized:
            SDL_ShowWindow(window->sdl);
            SDL_MinimizeWindow(window->sdl);
            break;
        case pfShowCommand::maximized:
            SDL_ShowWindow(window->sdl);
            SDL_MaximizeWindow(window->sdl);
            break;
    }
}

intptr_t pfDefWindowProc(pfWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    switch (message) {
        case pfMsg::create: return 1;
        // Destroying here is possible because the message being dispatched was already taken out
        // of the queue by pfPeekMessage.
        case pfMsg::close: pfDestroyWindow(window); return 0;
        case pfMsg::sysCommand:
            // The low four bits are masked off before comparing: 0x0023 counts as a maximise just
            // as 0x0020 does.
            if ((wParam & 0xFFF0) == pfSysCommandMaximize && window)
                SDL_MaximizeWindow(window->sdl);
            return 0;
        default: return 0;
    }
}

void pfSetWindowUserData(pfWindow* window, void* data) {
    if (window) window->userData = data;
}

void* pfGetWindowUserData(pfWindow* window) { return window ? window->userData : nullptr; }

uint32_t pfGetWindowStyle(pfWindow* window) { return window ? window->style : 0; }

void pfSetWindowStyle(pfWindow* window, uint32_t style) {
    if (!window) return;
    window->style = style;
    SDL_SetWindowBordered(window->sdl, (style & pfWindowStyle::popup) ? SDL_FALSE : SDL_TRUE);
}

bool pfAdjustWindowRect(pfRect& rect, uint32_t style) {
    (void)style;
    // The style is ignored because frames lie outside the client area here; only the order is
    // checked, so left 10 with right 5 fails.
    return rect.left <= rect.right && rect.top <= rect.bottom;
}

bool pfGetWindowRect(pfWindow* window, pfRect& rect) {
    if (!window) return false;
    int x, y, w, h;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    // Position plus size: a window at (100, 50) sized 800x600 gives right 900 and bottom 650.
    rect = pfRect{x, y, x + w, y + h};
    return true;
}

void pfGetWindowClientSize(pfWindow* window, uint32_t& width, uint32_t& height) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window->sdl, &w, &h);
    // A null window reports 0 by 0.
    width = uint32_t(w);
    height = uint32_t(h);
}

bool pfSetWindowPos(pfWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags) {
    if (!window) return false;
    // The size is checked and applied before the move, so a bad size fails without moving the
    // window.
    if (!(flags & pfWindowPosFlag::noSize)) {
        if (width <= 0 || height <= 0) return false;
        SDL_SetWindowSize(window->sdl, width, height);
    }
    if (!(flags & pfWindowPosFlag::noMove)) SDL_SetWindowPosition(window->sdl, x, y);
    if (flags & pfWindowPosFlag::showWindow) SDL_ShowWindow(window->sdl);
    return true;
}

// Picks the display nearest to the point by squared distance, zero for a point inside. For x 2000
// against displays at 0 and 1920, each 1920 wide, dx is 81 for the first and 0 for the second, so
// the second wins. Ties keep the lower index, and displays whose bounds cannot be read are
// skipped; 64-bit values keep the squares from overflowing.
bool pfGetMonitorWorkArea(int32_t x, int32_t y, pfRect& area) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int displays = SDL_GetNumVideoDisplays();
    int nearest = -1;
    int64_t best = 0;
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        int64_t dx = x < r.x ? r.x - x : x >= r.x + r.w ? x - (r.x + r.w - 1) : 0;
        int64_t dy = y < r.y ? r.y - y : y >= r.y + r.h ? y - (r.y + r.h - 1) : 0;
        int64_t distance = dx * dx + dy * dy;
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    SDL_Rect usable;
    if (nearest < 0 || SDL_GetDisplayUsableBounds(nearest, &usable) != 0) return false;
    area = pfRect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return true;
}

bool pfPeekMessage(pfQueuedMessage& out) {
    // SDL is polled only while the queue is empty, stopping at the first event that yields
    // messages, so one event's messages are delivered before the next event is read.
    if (queue.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event event;
        while (queue.empty() && SDL_PollEvent(&event)) queueEvent(event);
    }
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
}

intptr_t pfDispatchMessage(const pfQueuedMessage& message) {
    // A message with no window, as a default-constructed one, is answered with 0.
    if (!message.window) return 0;
    return message.window->procedure(message.window, message.message.message,
                                     message.message.wParam, message.message.lParam);
}

pfWindow* pfGetForegroundWindow() { return foreground; }

pfCursor* pfLoadArrowCursor() {
    // The arrow is created once and shared by every caller; nothing here frees it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    // A video system without cursors of its own gives none; SDL's default cursor stands in.
    static pfCursor arrow{SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)};
    return &arrow;
}

void pfSetCursor(pfCursor* cursor) {
    if (!cursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SetCursor(cursor->sdl ? cursor->sdl : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

// SDL_QUERY reads the current state without changing it.
bool pfIsCursorShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

bool pfGetCursorPos(int32_t& x, int32_t& y) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int sx = 0, sy = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    x = sx;
    y = sy;
    return true;
}

void pfSetCursorPos(int32_t x, int32_t y) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
}

bool pfScreenToClient(pfWindow* window, int32_t& x, int32_t& y) {
    if (!window) return false;
    // Subtracts the window's position: desktop (500, 300) in a window at (100, 50) becomes (400,
    // 250).
    int wx, wy;
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    x -= wx;
    y -= wy;
    return true;
}
