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
//   craters <count> <size> <seed>     count craters up to size pixels across their radius:
//                                      a darker floor inside a lighter rim, wrapping round
//                                      the left and right edges (a sphere's seam)
//   clouds <r> <g> <b> <cells> <seed> wisps of that colour added over the picture, from a noise
//                                      of cells lumps across at its coarsest; the picture tiles
//                                      seamlessly, the same for the same seed
//   stars <count> <brightness> <seed>  count stars of white, blue and warm tints added over the
//                                      picture, mostly faint, the brightest up to brightness
//                                      (0-255) with a small cross; they wrap at the edges
//   normals <strength>                 turns the picture into a normal map of its brightness as
//                                      height: the slope between neighbours (wrapping at the
//                                      edges) times strength tilts each normal, +x along the
//                                      rows, +y down the columns, z out of the surface, stored
//                                      as 128 + 127 n
//   mipmaps <yes|no>                   whether the pack stores smaller levels (default yes)
//   sky <r> <g> <b> <r> <g> <b> <r> <g> <b>
//                                      makes the recipe an environment cube map instead: six
//                                      square faces as wide as the picture (+x, -x, +y, -y, +z,
//                                      -z), each texel the colour of its direction's height,
//                                      from the ground colour (third) below the horizon through
//                                      the horizon colour (second) to the zenith colour (first)
struct elTextureRecipe {
    elPicture picture;
    bool mipmaps = true;
    // With sky: the cube map's faces, and picture is left as it was.
    bool cube = false;
    elPicture faces[6];
};

// False, with the reason and its line, for unknown commands, missing numbers or no size.
bool elPaintTextureRecipe(const std::string& text, elTextureRecipe& recipe, std::string& error);
