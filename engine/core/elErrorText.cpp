/*
 * Thin wrappers over the platform layer for error texts and an error message box.
 */
#include "engine/core/elErrorText.h"

#include "engine/core/elGame.h"
#include "platform/kernel/pfError.h"
#include "platform/kernel/pfMessageBox.h"

std::string systemErrorText(int code) { return pfSystemErrorText(code); }

std::string dxErrorText(pfResult result) { return pfResultName(result); }

void showErrorBox(const char* text) {
    elGame* game = elGame::getInstance();
    // The caption is empty when no game object can be had.
    pfShowMessageBox(text, game ? game->getTitle() : "", pfMessageIcon::error);
}
