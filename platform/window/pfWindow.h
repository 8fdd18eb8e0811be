#pragma once

#include <cstdint>

#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/window/pfWindowMessage.h"

// Top-level windows over SDL2 in the manner the engine's window code expects: a window class
// names the procedure that receives every message of its windows; windows are created hidden
// with a creation parameter the procedure sees first; the thread's message pump takes SDL's
// events, turns them into window messages (pfTranslateEvent) and hands each to its window's
// procedure. Sizes are client-area sizes: the window manager draws any frame outside them.
// Window thread only (the process's first thread).
class pfWindow;
struct pfCursor;

using pfWindowProcedure = intptr_t (*)(pfWindow* window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam);

namespace pfMsg {
// The first message of a new window, before pfCreateWindow returns; lParam points to the
// pfWindowCreateInfo. A procedure that returns 0 stops the creation.
constexpr uint32_t create = 0x1000;
}  // namespace pfMsg

struct pfWindowCreateInfo {
    void* parameter = nullptr;  // what the creator passed
    uint32_t style = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

namespace pfClassStyle {
constexpr uint32_t horizontalRedraw = 0x1;
constexpr uint32_t verticalRedraw = 0x2;
}  // namespace pfClassStyle

struct pfWindowClass {
    const char* name = nullptr;
    uint32_t style = 0;  // pfClassStyle bits; the window system redraws on its own
    pfWindowProcedure procedure = nullptr;
    int32_t icon = 0;  // the program's icon resource; windows here take the desktop's icon
};

namespace pfWindowStyle {
constexpr uint32_t caption = 0x1;
constexpr uint32_t systemMenu = 0x2;
constexpr uint32_t minimizeBox = 0x4;
constexpr uint32_t maximizeBox = 0x8;
// A window without any frame, as fullscreen windows are.
constexpr uint32_t popup = 0x10;
}  // namespace pfWindowStyle

// A window position left to the window system (fixed by the engine's display settings).
constexpr int32_t pfDefaultPosition = int32_t(0x80000000u);

enum class pfShowCommand { hide, normal, minimized, maximized };

namespace pfWindowPosFlag {
constexpr uint32_t noMove = 0x1;
constexpr uint32_t noSize = 0x2;
constexpr uint32_t frameChanged = 0x4;
constexpr uint32_t showWindow = 0x8;
}  // namespace pfWindowPosFlag

// False when the name is taken or the class has no name or procedure.
bool pfRegisterWindowClass(const pfWindowClass& windowClass);
// False when no such class exists or a window of it still exists.
bool pfUnregisterWindowClass(const char* name);

// A hidden window of the class, made for OpenGL; null when the class is unknown, the window
// system refuses, or the procedure refuses the create message.
pfWindow* pfCreateWindow(const char* className, const char* title, uint32_t style, int32_t x,
                         int32_t y, int32_t width, int32_t height, void* parameter);
bool pfDestroyWindow(pfWindow* window);
void pfShowWindow(pfWindow* window, pfShowCommand command);
// What a procedure answers for messages it does not handle: close destroys the window, the
// maximise command maximises it, create accepts; everything else is 0.
intptr_t pfDefWindowProc(pfWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void pfSetWindowUserData(pfWindow* window, void* data);
void* pfGetWindowUserData(pfWindow* window);
uint32_t pfGetWindowStyle(pfWindow* window);
// Applies the frame of a style: popup windows have none.
void pfSetWindowStyle(pfWindow* window, uint32_t style);

// The outer rectangle for a client rectangle. Frames live outside the client area here, so the
// rectangle stays as it is.
bool pfAdjustWindowRect(pfRect& rect, uint32_t style);
// The window's rectangle on the desktop.
bool pfGetWindowRect(pfWindow* window, pfRect& rect);
void pfGetWindowClientSize(pfWindow* window, uint32_t& width, uint32_t& height);
bool pfSetWindowPos(pfWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags);
// The usable area (without panels and docks) of the display nearest to a desktop point.
bool pfGetMonitorWorkArea(int32_t x, int32_t y, pfRect& area);

// The thread's next message of any window, removed from the queue; false when there is none.
struct pfQueuedMessage {
    pfWindow* window = nullptr;
    pfMessage message;
};
bool pfPeekMessage(pfQueuedMessage& out);
// Calls the window's procedure with the message and returns its answer.
intptr_t pfDispatchMessage(const pfQueuedMessage& message);

// The window that has the keyboard focus, if it is one of ours.
pfWindow* pfGetForegroundWindow();

// The system's arrow cursor.
pfCursor* pfLoadArrowCursor();
// Sets the cursor shown over the windows; null hides it.
void pfSetCursor(pfCursor* cursor);
bool pfIsCursorShown();
// The cursor on the desktop, and a desktop point in a window's client coordinates.
bool pfGetCursorPos(int32_t& x, int32_t& y);
void pfSetCursorPos(int32_t x, int32_t y);
bool pfScreenToClient(pfWindow* window, int32_t& x, int32_t& y);
