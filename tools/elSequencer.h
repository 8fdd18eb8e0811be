#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A small software synthesiser for the demo's music: notes on a few instruments, played into a
// loop of a fixed number of beats. Everything is circular: a note, its release and its echoes
// that run past the loop's end come back in at its start, so the loop's end meets its start
// without a click, however the piece is arranged.
class elSequencer {
public:
    enum class Instrument {
        pad,    // two detuned soft saws, slow attack, warm filter
        bass,   // saw and square, plucked filter
        pluck,  // soft triangle with a quick decay, into the echo
        lead,   // hollow square with a late vibrato, into the echo
        bell,   // sine with an inharmonic partial and a long decay, into the echo
        kick,   // sine falling in pitch
        snare,  // noise over a short tone
        hat,    // bright noise, very short
    };

    struct Note {
        Instrument instrument = Instrument::pad;
        double beat = 0.0;    // start, in beats from the loop's start
        double length = 1.0;  // held for, in beats (the release follows)
        int key = 60;         // MIDI key number; unused by the drums
        double velocity = 1.0;
    };

    elSequencer(uint32_t sampleRate, double beatsPerMinute, double beats);

    void add(const Note& note) { notes_.push_back(note); }
    // The loop's length in samples.
    size_t length() const { return length_; }
    // The whole loop mixed, dry and echo, as floats scaled to the given RMS level but never
    // above the given peak.
    std::vector<float> render(double rmsLevel, double peakLevel) const;

private:
    void renderNote(const Note& note, std::vector<float>& dry, std::vector<float>& wet) const;
    void addEcho(const std::vector<float>& wet, std::vector<float>& out) const;

    uint32_t rate_;
    double secondsPerBeat_;
    size_t length_;
    std::vector<Note> notes_;
};
