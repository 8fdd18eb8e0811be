#pragma once

#include <cstdint>

#include "engine/core/vectorfast.h"

// Reads a whole file through the file manager on the calling thread. False when there is no file
// manager, the file does not open, its size is not positive or a read fails.
bool readWholeFile(const char* path, vectorfast<uint8_t>& bytes);
