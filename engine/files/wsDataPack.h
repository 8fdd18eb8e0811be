#pragma once

#include <cstdint>

class wsPackIndex;
class wsZipReader;

// One mounted data pack: two readers on its zip (A for files read on the game thread, B for
// files read by the loader thread), its index, and its number (0 to 10).
struct wsDataPack {
    wsZipReader* readerA = nullptr;
    wsZipReader* readerB = nullptr;
    wsPackIndex* index = nullptr;
    int32_t number = 0;
};
