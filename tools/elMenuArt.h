#pragma once

#include <map>
#include <string>

// Menu art drawn by code from a recipe ("graphics/menus.art"): one line a texture,
//   <texture set> <texture> <width> <height> [texels <n>] [strip] <painter> <arguments...>
// '#' starts a comment. Width and height are the size the game draws the texture at (its size
// in the 2048 x 1536 reference layout); the picture is painted at most 512 texels across and
// stretched to it. "texels n" paints it n texels along its larger side instead (1 to 2048), for a
// texture the game stretches far beyond its size. "strip" makes four frames side by side, the
// width being one frame's: the painting, the same tinted red and blue with scan lines, a glow of
// it, and an empty frame (the game's one-sprite items show them as base, jitter and flicker).
// Colours are r g b, 0-255.
// Painters:
//   nebula r g b seed          a dark sky with soft clouds of the colour
//   victory r g b seed         the same sky around a calm sun with its corona and rings
//   grid r g b cells           grid lines, cells across, over a veil darker at the edges
//   sheet cols rows            a sheet of icons of different kinds and colours, in cells
//   stars seed count           white points on clear, tiling
//   disc r g b a               the largest circle
//   ring r g b thickness       a ring, thickness in percent of the radius
//   glow r g b                 the colour fading from the middle to clear
//   cornerglow r g b           the same as a quarter, its middle the bottom-right corner
//   panel r g b                a rounded, bordered panel
//   keys r g b LEFT RIGHT      two such panels side by side, each with its word in capitals
//   scan r g b                 horizontal scan lines
//   galaxy r g b seed          a spiral galaxy
//   title r g b TEXT           block capitals (A-Z, 0-9, space) filling the width
//   icon <kind> r g b          play, check, cross, cog, trophy, chart, info, back, chevron,
//                              lock, clock, fuel, shield, book, podium, star, restart,
//                              next, quit, bolt, sun
//   targetstars r g b          four frames: a filled star, an empty one, a glow along the
//                              outline (clear in the middle), nothing
//   spinner r g b              a comet round a faint ring, its head at the top and its tail
//                              behind it anticlockwise: a busy sign to turn clockwise
//
// Each texture set becomes "graphics/<set lower-cased>/batchtextures.brres"; the result maps
// those paths to their bytes. False with the reason and its line for a bad recipe.
bool elBuildMenuArt(const std::string& recipe, std::map<std::string, std::string>& packs,
                    std::string& error);
