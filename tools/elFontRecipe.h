#pragma once

#include <map>
#include <string>

// A font recipe ("fonts/fonts.txt" in data/): one font table of "config/ui" a line, in the
// order the UI reads them, '#' starting a comment:
//   <global> <texture set> <texture> text <font file> <pixel size> [atlas width]
//   <global> <texture set> <texture> buttons <font file> <diameter>
// A font file is a file name in the system's DejaVu folder (or a path holding a '/'). Text
// fonts hold printable ASCII, Latin-1 and the typographic marks; button fonts hold the pad
// buttons in 16 equal cells. Fonts naming the same texture set share its texture pack.
//
// Builds files (path in the data pack -> bytes): "graphics/<set>/batchtextures.brres" for each
// texture set and "scripts/config/ui.luac" with the font tables. False with the reason and its
// line for a malformed line, a font FreeType cannot read or a repeated texture.
bool elBuildFontRecipe(const std::string& recipe, std::map<std::string, std::string>& files,
                       std::string& error);

// Where the recipe's font files are looked up.
extern const char* const kSystemFontFolder;
