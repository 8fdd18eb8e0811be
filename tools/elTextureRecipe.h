#pragma once

#include <string>

#include "tools/elPicture.h"

// A texture recipe (".tex" under a "textures" folder of data/graphics): a picture painted by
// commands in order. Colours are red, green, blue and alpha, 0-255.
//   size <width> <height>              first; the picture starts transparent black
//   fill <r> <g> <b> <a>
//   gradient <r> <g> <b> <a> <r> <g> <b> <a>   top row to bottom row
//   bands <count> <r> <g> <b> <a>      every other of count horizontal bands
//   checker <count> <r> <g> <b> <a>    every other square of a count x count board
//   noise <amount> <seed>              each pixel's colour moved by up to amount, the same for
//                                      the same seed
//   disc <r> <g> <b> <a>               the largest circle in the middle
//   glow <r> <g> <b>                   that colour, opaque in the middle and fading to clear
//                                      at the edge
//   mipmaps <yes|no>                   whether the pack stores smaller levels (default yes)
struct elTextureRecipe {
    elPicture picture;
    bool mipmaps = true;
};

// False, with the reason and its line, for unknown commands, missing numbers or no size.
bool elPaintTextureRecipe(const std::string& text, elTextureRecipe& recipe, std::string& error);
