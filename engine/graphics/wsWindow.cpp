/*
 * Creates the single game window, routes its messages to the input manager and renderer, and
 * switches it between windowed and fullscreen styles. The handler finds the window record from the
 * native window's user data, which the create message stores before any other message is handled.
 * Foreground, close request, cursor visibility and the handle are kept as atomics. pumpMessages
 * drains the queue, then refreshes the modifier keys and the cursor.
 */
#include "engine/graphics/wsWindow.h"

#include <new>

#include "engine/graphics/wsRenderer.h"
#include "engine/input/wsInputManager.h"
#include "platform/window/pfKeyboard.h"

namespace {

intptr_t windowProcedure(pfWindow* window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
    // The create message arrives inside pfCreateWindow, before it returns, and its parameter is
    // the record that createGameWindow passed in.
    if (message == pfMsg::create) {
        auto* info = reinterpret_cast<const pfWindowCreateInfo*>(lParam);
        auto* record = static_cast<wsWindow*>(info->parameter);
        pfSetWindowUserData(window, record);
        record->window.store(window);
        return handleWindowMessage(*record, message, wParam, lParam);
    }
    // Messages that arrive before create, or for a window with no user data, get only default
    // handling.
    if (auto* record = static_cast<wsWindow*>(pfGetWindowUserData(window)))
        return handleWindowMessage(*record, message, wParam, lParam);
    return pfDefWindowProc(window, message, wParam, lParam);
}

// The outer size of a client area in a style.
pfRect outerRect(uint32_t width, uint32_t height, uint32_t style) {
    pfRect rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    pfAdjustWindowRect(rect, style);
    return rect;
}

}  // namespace

void wsWindow::create() {
    // The constructor stores itself as the instance, so nothing is kept here. If allocation fails,
    // get stays null.
    if (!get()) new (std::nothrow) wsWindow();
}

wsWindow::wsWindow() { s_window.store(this); }

wsWindow::~wsWindow() {
    wsWindow* self = this;
    // The instance is cleared only if it still points here, so destroying an older record leaves a
    // newer one registered.
    s_window.compare_exchange_strong(self, nullptr);
}

bool wsWindow::getCursorPosition(float& x, float& y) {
    // Reports nothing until refreshCursor has read a position once.
    if (!cursorKnown_.load()) return false;
    x = static_cast<float>(cursorX_.load());
    y = static_cast<float>(cursorY_.load());
    return true;
}

void wsWindow::getScreenSize(int32_t& width, int32_t& height) {
    wsRenderer* renderer = wsRenderer::get();
    wsRenderer::ScreenSize size = renderer ? renderer->getScreenSize(0) : wsRenderer::ScreenSize{};
    width = static_cast<int32_t>(size.width);
    height = static_cast<int32_t>(size.height);
}

// This only records the request, and refreshCursor applies it on the next pump.
void wsWindow::showCursor(bool on) { cursorVisible.store(on ? 1 : 0); }

void wsWindow::refreshCursor() {
    pfWindow* handle = window.load();
    int32_t x = 0, y = 0;
    // The position is kept only when all three calls succeed; otherwise the last known position
    // stays.
    if (handle && pfGetCursorPos(x, y) && pfScreenToClient(handle, x, y)) {
        cursorX_.store(x);
        cursorY_.store(y);
        cursorKnown_.store(1);
    }
    bool visible = cursorVisible.load() != 0;
    // cursorApplied_ remembers what was last set, so pfSetCursor runs only on a change, not on
    // every pump.
    if (visible != cursorApplied_) {
        cursorApplied_ = visible;
        pfSetCursor(visible ? arrowCursor : nullptr);
    }
}

bool createGameWindow(wsWindow& record, int32_t x, int32_t y, uint32_t width, uint32_t height,
                      bool fullscreen, const char* title, pfShowCommand show) {
    pfWindowClass windowClass;
    windowClass.name = wsWindow::kClassName;
    windowClass.style = pfClassStyle::horizontalRedraw | pfClassStyle::verticalRedraw;
    windowClass.procedure = windowProcedure;
    windowClass.icon = wsWindow::kIconResource;
    if (!pfRegisterWindowClass(windowClass)) return false;

    record.arrowCursor = pfLoadArrowCursor();
    uint32_t style = fullscreen ? wsWindow::kFullscreenStyle : wsWindow::kWindowedStyle;
    // The requested size is the client area, and outerRect grows it by the style's frame so the
    // client area stays width by height.
    pfRect outer = outerRect(width, height, style);
    pfWindow* window = pfCreateWindow(wsWindow::kClassName, title, style, x, y,
                                      outer.right - outer.left, outer.bottom - outer.top, &record);
    if (!window) {
        // The class registration is undone, so a failed creation leaves no registered class
        // behind.
        pfUnregisterWindowClass(wsWindow::kClassName);
        return false;
    }
    record.window.store(window);
    pfShowWindow(window, show);
    record.fullscreen = fullscreen;
    record.foreground.store(pfGetForegroundWindow() == window ? 1 : 0);
    return true;
}

void destroyGameWindow(wsWindow& record) {
    // exchange takes the handle and nulls it in one step, so a second call destroys nothing.
    // Messages sent during destruction then find no handle.
    if (pfWindow* window = record.window.exchange(nullptr)) pfDestroyWindow(window);
    pfUnregisterWindowClass(wsWindow::kClassName);
    record.foreground.store(0);
}

intptr_t handleWindowMessage(wsWindow& record, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) {
    wsInputManager* input = wsInputManager::get();
    pfWindow* window = record.window.load();
    // The whole mouse message range goes to the input manager and then to default handling as
    // well.
    if (message >= pfMsg::mouseFirst && message <= pfMsg::mouseLast) {
        if (input) input->handleMouseMessage(message, wParam);
    } else {
        switch (message) {
            case pfMsg::activate: {
                // Only the low word of wParam holds the activation state.
                bool active = (wParam & 0xFFFF) == pfActivate::active ||
                              (wParam & 0xFFFF) == pfActivate::clickActive;
                record.foreground.store(active ? 1 : 0);
                if (input && active) input->activate();
                if (input && (wParam & 0xFFFF) == pfActivate::inactive) input->deactivate();
                break;
            }
            // Close only sets a flag and returns 0, so default handling does not run and the
            // window stays until destroyGameWindow.
            case pfMsg::close: record.closeRequested.store(1); return 0;
            case pfMsg::setCursor:
                // In the client area with the cursor hidden, the cursor is cleared. Anywhere else,
                // such as over the frame, the arrow is shown.
                if ((lParam & 0xFFFF) == pfHitClient && record.cursorVisible.load() == 0)
                    pfSetCursor(nullptr);
                else
                    pfSetCursor(record.arrowCursor);
                break;
            case pfMsg::keyDown:
                // Key codes of 256 and up are ignored, so the key state index stays below 256.
                if (input && wParam < 256) input->setKeyState(static_cast<uint32_t>(wParam), true);
                break;
            case pfMsg::keyUp:
            // A key let go while Alt is held comes up as a system key; it must not stay down.
            case pfMsg::sysKeyUp:
                if (input && wParam < 256) input->setKeyState(static_cast<uint32_t>(wParam), false);
                break;
            case pfMsg::sysKeyDown:
                // Alt+Enter toggles fullscreen, and the message still goes on to default handling.
                if (wParam == pfVk::returnKey && (lParam & pfKeyParam::altDown)) {
                    if (wsRenderer* renderer = wsRenderer::get()) renderer->toggleFullscreen();
                }
                break;
            case pfMsg::sysCommand:
                // The low four bits of the command are masked off before the compare. Maximize
                // toggles fullscreen and returns 0, so default handling never maximizes the
                // window.
                if ((wParam & 0xFFF0) == pfSysCommandMaximize) {
                    if (wsRenderer* renderer = wsRenderer::get()) renderer->toggleFullscreen();
                    return 0;
                }
                break;
            default: break;
        }
    }
    // Messages that arrive while no handle is stored return 0 instead of going to default
    // handling.
    return window ? pfDefWindowProc(window, message, wParam, lParam) : 0;
}

void rememberWindowedPosition(wsWindow& record) {
    pfRect rect;
    if (pfGetWindowRect(record.window.load(), rect)) {
        record.windowedX = rect.left;
        record.windowedY = rect.top;
    }
}

void setWindowFullscreen(wsWindow& record, uint32_t width, uint32_t height, bool fullscreen) {
    pfWindow* window = record.window.load();
    if (!window) return;
    // Going back to windowed from windowed keeps the position the window has now.
    if (!fullscreen && !record.fullscreen) rememberWindowedPosition(record);

    uint32_t style = fullscreen ? wsWindow::kFullscreenStyle : wsWindow::kWindowedStyle;
    pfSetWindowStyle(window, style);
    pfRect outer = outerRect(width, height, style);
    int32_t outerWidth = outer.right - outer.left;
    int32_t outerHeight = outer.bottom - outer.top;
    if (fullscreen) {
        // noMove is passed here, so this call changes the size and frame.
        pfSetWindowPos(window, 0, 0, outerWidth, outerHeight,
                       pfWindowPosFlag::noMove | pfWindowPosFlag::frameChanged |
                           pfWindowPosFlag::showWindow);
        record.fullscreen = true;
        return;
    }
    pfRect work;
    // The saved position is pulled back so that the window fits its monitor's work area. Example:
    // a work area 1920 wide from 0, windowedX 1500 and outer width 800 give 1500 + 800 > 1920, so
    // x becomes 1120. A negative result becomes 0.
    if (pfGetMonitorWorkArea(record.windowedX, record.windowedY, work)) {
        if (record.windowedX - work.left + outerWidth > work.right - work.left) {
            record.windowedX = work.right - outerWidth;
            if (record.windowedX < 0) record.windowedX = 0;
        }
        if (record.windowedY - work.top + outerHeight > work.bottom - work.top) {
            record.windowedY = work.bottom - outerHeight;
            if (record.windowedY < 0) record.windowedY = 0;
        }
    }
    pfSetWindowPos(window, record.windowedX, record.windowedY, outerWidth, outerHeight,
                   pfWindowPosFlag::frameChanged | pfWindowPosFlag::showWindow);
    record.fullscreen = false;
}

void pumpMessages() {
    pfQueuedMessage queued;
    while (pfPeekMessage(queued)) pfDispatchMessage(queued);
    // Modifier keys and the cursor are refreshed once per pump after the queue is drained, even
    // when no message came.
    if (wsInputManager* input = wsInputManager::get()) input->refreshModifierKeys();
    if (wsWindow* record = wsWindow::get()) record->refreshCursor();
}
