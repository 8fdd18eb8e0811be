/*
 * Converts between PNG bytes and elPicture through libpng's simplified png_image interface, and
 * sorts a picture by its alpha. Reading lets libpng turn any PNG into 8-bit RGBA in a buffer sized
 * from the header. Writing runs the encoder twice, once to learn the size and once into a string
 * of that size.
 */
#include "tools/elPicture.h"

#include <png.h>

#include <cstring>

uint32_t elPictureKind(const elPicture& picture) {
    bool cut = false;
    // Starts at byte 3, the first pixel's alpha, and steps one pixel at a time. An empty picture
    // gives 0, and the first in-between alpha returns 2 without reading further.
    for (size_t i = 3; i < picture.rgba.size(); i += 4) {
        const uint8_t alpha = picture.rgba[i];
        if (alpha != 0 && alpha != 255) return 2;
        if (alpha == 0) cut = true;
    }
    return cut ? 1 : 0;
}

bool elReadPng(const std::string& bytes, elPicture& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a readable PNG: ") + image.message;
        return false;
    }
    // Set after the header is read, so libpng converts whatever the file holds into the
    // width*height*4 buffer made next.
    image.format = PNG_FORMAT_RGBA;
    picture = elPicture(image.width, image.height);
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

std::string elWritePng(const elPicture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the needed size; a failure of either call gives an
    // empty string.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr))
        return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        return {};
    // The second call leaves in size the bytes actually written.
    out.resize(size);
    return out;
}
