#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as the content tools make and convert it: red, green, blue and alpha bytes per pixel,
// the top row first.
struct elPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    elPicture() = default;
    elPicture(uint32_t w, uint32_t h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}

    uint8_t* pixel(uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* pixel(uint32_t x, uint32_t y) const {
        return &rgba[(size_t(y) * width + x) * 4];
    }
};

// How a texture's alpha is drawn, as texture packs record it: 0 opaque, 1 cut out (every alpha
// is 0 or 255, and some are 0), 2 blended (some alpha lies between).
uint32_t elPictureKind(const elPicture& picture);

// PNG files through libpng: any PNG becomes 8-bit red, green, blue and alpha. False with the
// reason for data that is not a PNG or is damaged.
bool elReadPng(const std::string& bytes, elPicture& picture, std::string& error);
std::string elWritePng(const elPicture& picture);
