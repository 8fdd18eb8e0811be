#include "engine/physics/elReadWholeFile.h"

#include <cstring>

#include "engine/files/elFileImage.h"

bool readWholeFile(const char* path, vectorfast<uint8_t>& bytes) {
    // Cleared first, so any failure leaves an empty buffer.
    bytes.clear();
    elFileImage image;
    // An empty image also counts as a failure.
    if (!readFileImage(path, image) || image.empty()) return false;
    bytes.resize(image.size());
    std::memcpy(bytes.data(), image.data(), image.size());
    return true;
}
