#pragma once

#include <string>

#include "platform/kernel/pfResult.h"

// The system's message text for a system error code.
std::string systemErrorText(int code);
// The symbolic name of a graphics or audio result code.
std::string dxErrorText(pfResult result);
// A message box with the game's title as caption and the error icon.
void showErrorBox(const char* text);
