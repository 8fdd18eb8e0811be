#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/elMusicComposer.h"

// The demo's sounds and music, synthesised from one-line recipes.
//
// Sounds ("audio/sounds.txt"): "<directory>/<name> <shape> <seconds> <hertz>" per line, shapes
// tone (a decaying sine), sweep (a decaying sine rising an octave), noise (decaying noise), loop
// (a steady tone that loops without a click) and beep (a short square tone). Sounds of one
// directory become one bank, "audio/<directory>/audio.wavebatch", each named by its own name.
//
// Music ("audio/music.txt"): one piece a line (see tools/elMusicComposer.h), composed, played by
// the sequencer and encoded as mono Ogg Vorbis for "audio/<path>.ogg".
//
// '#' starts a comment; names are lower-cased. False with the line's error.
bool elBuildSoundBanks(const std::string& recipes, std::map<std::string, std::string>& banks,
                       std::string& error);
// The pieces of a music recipe, in order.
bool elReadMusicRecipes(const std::string& recipes, std::vector<elMusicTrack>& tracks,
                        std::string& error);
bool elBuildMusic(const std::string& recipes, std::map<std::string, std::string>& files,
                  std::string& error);
