#pragma once

#include <string>

class elSaveDevice;

// Keeps a save file that the game is about to give up on beside it, under its name and
// ".damaged" (in place of an older copy), so that nothing read from a save is thrown away
// without a trace.
namespace gaSaveKeeper {
constexpr const char* kSuffix = ".damaged";

// Where the player finds the file: its path in the save folder, or its name alone when the
// device names no folder.
std::string pathOf(elSaveDevice& device, const char* name);
// Moves the file aside. False when there is no such file or it could not be moved.
bool moveAside(elSaveDevice& device, const char* name);
// Copies the file aside and leaves it in place. False when it could not be read or copied.
bool copyAside(elSaveDevice& device, const char* name);
}  // namespace gaSaveKeeper
