#pragma once

#include <cstdint>

#include "engine/files/elFileImage.h"

// The procedural textures of texture sets named "fractal:...": a Mandelbrot ("fractal:mandelbrot:")
// or Julia ("fractal:julia:") image in a 256-colour palette, made as a whole 32-bit DDS image.
// Keywords anywhere in the name: "width:" and "height:" (integers, default 512, kept within 1 to
// kFractalMaxSide); in the text after the kind: "scale:" (default 28; the zoom is 1.2 to that
// power), "locx:" (0) and "locy:" (-0.5) for the centre, and for Julia images "juliax:" and
// "juliay:" (0) for the added constant.

constexpr uint32_t kFractalDefaultSide = 512;
// Larger sides would make images of gigabytes.
constexpr uint32_t kFractalMaxSide = 4096;
constexpr uint32_t kDdsHeaderBytes = 128;

// Fills the 256 palette entries: nine colour stops with 32 steps between each pair; each entry is
// a pixel with red in its lowest byte, then green, blue and an alpha of 255.
void fractalPalette(uint32_t palette[256]);

// Makes the DDS image of a fractal name into image (header, then width x height pixels, row 0
// first); false, with nothing made, for a name without "fractal:" or when there is no memory. A
// name whose kind is neither Mandelbrot nor Julia gives an opaque white image of the size.
bool makeFractalImage(const char* name, elFileImage& image, uint32_t& width, uint32_t& height);
