#pragma once

#include <map>
#include <string>

// The demo's sounds and music, synthesised from one-line recipes.
//
// Sounds ("audio/sounds.txt"): "<directory>/<name> <shape> <seconds> <hertz>" per line, shapes
// tone (a decaying sine), sweep (a decaying sine rising an octave), noise (decaying noise), loop
// (a steady tone that loops without a click) and beep (a short square tone). Sounds of one
// directory become one bank, "audio/<directory>/audio.wavebatch", each named by its own name.
//
// Music ("audio/music.txt"): "<path> <seconds> <hertz>" per line: an arpeggio over the chord on
// that root, encoded as Ogg Vorbis for "audio/<path>.ogg".
//
// '#' starts a comment; names are lower-cased. False with the line's error.
bool elBuildSoundBanks(const std::string& recipes, std::map<std::string, std::string>& banks,
                       std::string& error);
bool elBuildMusic(const std::string& recipes, std::map<std::string, std::string>& files,
                  std::string& error);
