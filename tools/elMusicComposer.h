#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One piece of the demo's music, described by a line of "audio/music.txt":
//   "<path> <beats per minute> <root> <mode> <chords> <style>"
// root is a note name with its octave ("a2", "bb1"; sharps are written as flats, since '#'
// starts a comment), the bass's lowest note; mode is major, minor, dorian or lydian; chords are
// the scale degrees of the progression, one a bar, joined by '-' ("1-6-4-5"); style picks the
// arrangement:
//   drift    pads, a bell melody and a slow arpeggio, no beat
//   pulse    four on the floor, running eighths in the bass, sixteenth arpeggios, a lead
//   drive    a rock backbeat with fills, a driving bass, arpeggios and a lead
//   dark     a half-time beat under a droning bass and a lead
//   fanfare  two bright passes: arpeggios over pads, then the whole band
// The piece plays its progression once per section of the style and loops seamlessly.
struct elMusicTrack {
    std::string path;  // lower-cased, below "audio/" and without ".ogg"
    double beatsPerMinute = 120.0;
    int root = 45;            // MIDI key number
    std::vector<int> scale;   // semitones of the mode's seven steps
    std::vector<int> chords;  // scale degrees, 1 to 7
    std::string style;
};

// False with the reason when the words are not such a line.
bool elParseMusicTrack(const std::vector<std::string>& words, elMusicTrack& track,
                       std::string& error);

// The whole piece, mono 16-bit at that rate, at a common loudness with headroom below full
// scale; its last sample leads into its first.
std::vector<int16_t> elComposeMusic(const elMusicTrack& track, uint32_t sampleRate);
