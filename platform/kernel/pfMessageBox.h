#pragma once

#include <functional>

enum class pfMessageIcon { error, warning, information };

// A modal message box with no owner window. The text always goes to standard error as well,
// so a failure is visible without a display; the box itself appears only when a display is
// there to show it.
void pfShowMessageBox(const char* text, const char* caption, pfMessageIcon icon);

// Test hook: receives every message box instead of the display. An empty function restores
// the display.
using pfMessageBoxHook = std::function<void(const char* text, const char* caption)>;
void pfSetMessageBoxHook(pfMessageBoxHook hook);
