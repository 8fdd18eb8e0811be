#pragma once

#include <map>
#include <string>

#include "tools/elPicture.h"

// The HUD's pictures, drawn by code: the bars' dials and icons, the goal icons, the infinity
// sign, the sun ring, the sun readout's arrows, the off-screen indicators' icon strip and arrow,
// the tutorial arrow's line and head, the launch guide's chevrons, and tutorial pictures. A
// recipe ("hud/art.txt" under data/) has one line per texture (# starts a comment):
//   <texture set> <texture> <drawing> <width> <height>
// Drawings:
//   indicatoricons   three icons side by side in square cells: meteor, station, sun
//   indicatorarrow   a chevron at the top edge pointing up, clear in the middle
//   arrowline        a soft white bar across the whole width
//   arrowhead        a white triangle pointing right
//   pointer          a mouse pointer over a ring (a tutorial picture)
//   launchguide      three pale blue chevrons pointing right, fainter toward the right: the
//                    picture on the station's launch guide model
//   dialfill, dialbase
//                    a bar's dial (bright fill, dim track) in each of four frames across: the
//                    band a gauge fill uncovers, from 25 degrees below the right-hand horizontal
//                    anticlockwise to 21 degrees past the top
//   shieldicon, fuelicon
//                    a bar's icon (shield, fuel drop) in each of four frames across
//   infinity         the infinity sign: one stroke, two loops crossing in the middle
//   sunring          a thin circle with four ticks, the ring round an aimed-at sun
//   updownarrows     an arrow pointing up in the left half and down in the right half, beside
//                    a sun's energy readout
//   timestrip, fuelstrip, heatstrip
//                    a goal's icon (clock, fuel can, flame) in each of four frames across, the
//                    strip of a layered image
// Pictures are white or coloured with soft edges on a clear background.

// Paints one drawing; false for an unknown drawing or an empty size.
bool elDrawHudPicture(const std::string& drawing, uint32_t width, uint32_t height,
                      elPicture& picture);

// Builds the texture packs of a recipe: "graphics/<set>/batchtextures.brres" (lower case) to
// the pack's bytes. False with the reason and its line.
bool elBuildHudArt(const std::string& recipe, std::map<std::string, std::string>& files,
                   std::string& error);
