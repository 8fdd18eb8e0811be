/*
 * Turns one parsed track line into a whole piece of mono 16-bit audio. elParseMusicTrack checks
 * the six words and fills an elMusicTrack. elComposeMusic looks the style up in a fixed table and
 * sizes an elSequencer for every section's pass over the chord progression. Composer then adds
 * each layer's notes bar by bar, and the result is rendered and converted to 16-bit. Composer
 * writes one melody up front from a Chooser seeded with the track's path, and replays it in each
 * section whose layers include the melody, so the same track always gives the same piece.
 */
#include "tools/elMusicComposer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "tools/elSequencer.h"

namespace {

using Instrument = elSequencer::Instrument;

// The layers a section of a piece plays.
enum Layer : unsigned {
    // Bit flags: a section's layers are an OR of these, and compose tests each with &.
    kPad = 1,
    kBass = 2,
    kArpeggio = 4,
    kMelody = 8,
    kDrums = 16,
    kHats = 32,
};

enum class BassLine { whole, halves, eighths, rock, drone };
enum class Beat { none, fourOnTheFloor, backbeat, halfTime };

// One arrangement. Its sections play in order, each a full pass over the chord progression with
// the layers its bits name. arpeggioSteps sets both the arpeggio's spacing (1 / arpeggioSteps
// beats) and its notes per bar (4 × arpeggioSteps), so it must not be zero.
struct Style {
    const char* name;
    std::vector<unsigned> sections;
    BassLine bass;
    Beat beat;
    int arpeggioSteps;  // notes per beat
    Instrument melody;
};

const std::vector<Style>& styles() {
    static const std::vector<Style> all = {
        {"drift",
         {kPad | kMelody, kPad | kBass | kMelody | kArpeggio, kPad | kBass | kArpeggio},
         BassLine::whole,
         Beat::none,
         2,
         Instrument::bell},
        {"pulse",
         {kPad | kBass | kHats, kPad | kBass | kHats | kDrums | kArpeggio,
          kPad | kBass | kHats | kDrums | kArpeggio | kMelody, kPad | kBass | kDrums | kMelody},
         BassLine::eighths,
         Beat::fourOnTheFloor,
         4,
         Instrument::lead},
        {"drive",
         {kPad | kBass | kDrums, kPad | kBass | kDrums | kHats | kArpeggio,
          kPad | kBass | kDrums | kHats | kArpeggio | kMelody,
          kPad | kBass | kDrums | kHats | kMelody},
         BassLine::rock,
         Beat::backbeat,
         4,
         Instrument::lead},
        {"dark",
         {kPad | kBass, kPad | kBass | kDrums | kHats, kPad | kBass | kDrums | kHats | kMelody,
          kPad | kBass | kArpeggio | kDrums},
         BassLine::drone,
         Beat::halfTime,
         2,
         Instrument::lead},
        {"fanfare",
         {kPad | kArpeggio, kPad | kBass | kArpeggio | kMelody | kDrums},
         BassLine::halves,
         Beat::backbeat,
         4,
         Instrument::lead},
    };
    return all;
}

// Linear, case-sensitive search of the table. The returned pointer stays valid for the program's
// life because the table is a function-local static.
const Style* styleNamed(const std::string& name) {
    for (const Style& style : styles()) {
        if (name == style.name) return &style;
    }
    return nullptr;
}

// "a2", "bb1": the MIDI key number, or -1. Sharps are written as flats, '#' being a comment.
int keyOf(const std::string& text) {
    // Semitones above C for each letter. Worked: "a2" gives 9 + 12 × 3 = 45, and "bb1" flattens
    // b's 11 to 10 and gives 10 + 12 × 2 = 34. A second 'b' counts as a flat only when something
    // follows it, so "b1" is plain B. The single octave digit, 0 to 6, must be the last character.
    static const int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // a to g
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') return -1;
    int key = kLetters[text[0] - 'a'];
    size_t at = 1;
    if (text[at] == 'b' && at + 1 < text.size()) key -= 1, ++at;
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '6') return -1;
    return key + 12 * (text[at] - '0' + 1);
}

// Semitone offsets of the mode's seven steps from the root. An empty result marks an unknown mode;
// elComposeMusic also refuses any scale that is not seven long, since scaleKey indexes it by step
// mod 7.
std::vector<int> scaleOf(const std::string& mode) {
    if (mode == "major") return {0, 2, 4, 5, 7, 9, 11};
    if (mode == "minor") return {0, 2, 3, 5, 7, 8, 10};
    if (mode == "dorian") return {0, 2, 3, 5, 7, 9, 10};
    if (mode == "lydian") return {0, 2, 4, 6, 7, 9, 11};
    return {};
}

// Degrees sit at even positions and '-' at odd ones. "1-6-4-5" gives {1, 6, 4, 5}. "1-6-" fails on
// its trailing dash and "16" on the missing one, and an empty string or a single degree fails the
// count of 2 to 8.
bool chordsOf(const std::string& text, std::vector<int>& chords) {
    chords.clear();
    for (size_t at = 0; at < text.size(); at += 2) {
        if (text[at] < '1' || text[at] > '7') return false;
        chords.push_back(text[at] - '0');
        if (at + 1 < text.size() && text[at + 1] != '-') return false;
        if (at + 1 == text.size() - 1) return false;  // a trailing '-'
    }
    return chords.size() >= 2 && chords.size() <= 8;
}

// Deterministic choices, seeded by the track's path so each piece keeps its tune.
class Chooser {
public:
    // Hashes the seed byte by byte with FNV-1a's offset basis and prime, so different paths start
    // from different states.
    explicit Chooser(const std::string& seed) {
        for (unsigned char c : seed) state_ = (state_ ^ c) * 16777619u;
    }
    // One xorshift step (13, 17, 5) per call, reduced modulo count, which must be positive. Every
    // call advances the state, so adding, removing or reordering calls changes every later choice
    // and therefore every tune.
    int below(int count) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<uint32_t>(count));
    }

private:
    uint32_t state_ = 2166136261u;
};

class Composer {
public:
    Composer(const elMusicTrack& track, const Style& style, elSequencer& sequencer)
        : track_(track), style_(style), out_(sequencer), chooser_(track.path) {}

    // Sections follow each other with no gap: bar b of section s starts at beat 4 × (s × bars +
    // b), so with four bars, section 1 begins at beat 16. The melody is written once before any
    // section, so each melody section repeats it note for note, offset by the bar's start.
    void compose() {
        const std::vector<Melody> melody = writeMelody();
        const size_t bars = track_.chords.size();
        for (size_t section = 0; section < style_.sections.size(); ++section) {
            const unsigned layers = style_.sections[section];
            for (size_t bar = 0; bar < bars; ++bar) {
                const double beat = 4.0 * static_cast<double>(section * bars + bar);
                const int degree = track_.chords[bar] - 1;
                const bool last = bar + 1 == bars;
                if (layers & kPad) pad(beat, degree);
                if (layers & kBass) bassBar(beat, degree);
                if (layers & kArpeggio) arpeggio(beat, degree);
                if (layers & kDrums) drums(beat, last);
                if (layers & kHats) hats(beat);
                if (layers & kMelody) {
                    for (const Melody& note : melody) {
                        if (note.bar == bar) {
                            out_.add({style_.melody, beat + note.beat, note.length, note.key,
                                      note.velocity});
                        }
                    }
                }
            }
        }
    }

private:
    // A melody note placed by bar index and beat within that bar, so the one list can be laid into
    // any section.
    struct Melody {
        size_t bar;
        double beat;
        double length;
        int key;
        double velocity;
    };

    // The key of a step of the scale counted from the root (steps may be negative or above 7).
    int scaleKey(int step) const {
        // Floor division, so negative steps go down whole octaves. Step -1 gives octave -1 and
        // index 6, the seventh an octave below the root; step 9 gives octave 1 and index 2.
        const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
        return track_.root + 12 * octave + track_.scale[static_cast<size_t>(step - 7 * octave)];
    }
    // A step belongs to the triad on degree when it is 0, 2 or 4 scale steps above it, counted mod
    // 7, with the sign of % corrected for negative differences.
    bool inChord(int step, int degree) const {
        const int into = ((step - degree) % 7 + 7) % 7;
        return into == 0 || into == 2 || into == 4;
    }

    // The chord with its seventh, voiced within an octave above the root's second octave up, so
    // that neighbouring chords share notes instead of jumping.
    void pad(double beat, int degree) {
        // The four tones are degree, +2, +4 and +6 scale steps, each moved by octaves into [root +
        // 19, root + 31); root 45 gives the range 64 to 75. Notes last 3.9 of the bar's 4 beats,
        // and the seventh (tone 3) is quieter.
        const int low = track_.root + 19;
        for (int tone = 0; tone < 4; ++tone) {
            int key = scaleKey(degree + 2 * tone);
            while (key < low) key += 12;
            while (key >= low + 12) key -= 12;
            out_.add({Instrument::pad, beat, 3.9, key, tone == 3 ? 0.6 : 1.0});
        }
    }

    void bassBar(double beat, int degree) {
        // Degree indexes 4 to 6 drop an octave so the bass stays near the root's register. In a
        // major key on root 45, index 4 gives 45 + 7 = 52, played as 40.
        const int root = scaleKey(degree) - (degree >= 4 ? 12 : 0);
        const int fifth = root + 7;
        const int octave = root + 12;
        switch (style_.bass) {
            case BassLine::whole: out_.add({Instrument::bass, beat, 3.8, root, 0.9}); break;
            case BassLine::halves:
                out_.add({Instrument::bass, beat, 1.8, root, 1.0});
                out_.add({Instrument::bass, beat + 2.0, 1.8, fifth, 0.85});
                break;
            case BassLine::eighths:
                for (int i = 0; i < 8; ++i) {
                    out_.add({Instrument::bass, beat + 0.5 * i, 0.4, i == 7 ? octave : root,
                              i % 2 ? 0.7 : 0.95});
                }
                break;
            case BassLine::rock: {
                const int pattern[8] = {root, root, octave, root, fifth, root, octave, fifth};
                for (int i = 0; i < 8; ++i) {
                    out_.add(
                        {Instrument::bass, beat + 0.5 * i, 0.42, pattern[i], i % 2 ? 0.75 : 1.0});
                }
                break;
            }
            case BassLine::drone:
                out_.add({Instrument::bass, beat, 3.3, root, 1.0});
                // A long root, then a short note one scale step below on the bar's last half beat,
                // leading into the next bar.
                out_.add({Instrument::bass, beat + 3.5, 0.45, scaleKey(degree - 1), 0.8});
                break;
        }
    }

    // Up and down the chord over two octaves.
    void arpeggio(double beat, int degree) {
        // Scale-step offsets: 0, 2 and 4 are the triad, 7 and 9 are its root and third an octave
        // up, then the shape comes back down; the + 24 below lifts it two octaves. With
        // arpeggioSteps 2 this gives 8 notes 0.5 beats apart, each 0.45 beats long, with the first
        // of each beat at full velocity. With 4, it gives 16 notes that walk the shape twice.
        static const int kShape[] = {0, 2, 4, 7, 9, 7, 4, 2};
        const int steps = style_.arpeggioSteps * 4;
        const double step = 1.0 / style_.arpeggioSteps;
        for (int i = 0; i < steps; ++i) {
            const int key = scaleKey(degree + kShape[i % 8]) + 24;
            out_.add({Instrument::pluck, beat + step * i, step * 0.9, key,
                      i % style_.arpeggioSteps == 0 ? 1.0 : 0.7});
        }
    }

    // Each hit is a 0.1-beat note with key 0, at an offset within the bar. lastBar changes only
    // two beats. In backbeat it becomes a four-sixteenth snare roll from beat 3, rising from 0.5
    // to 0.86 velocity. In halfTime it adds a kick at beat 3.5. Either marks the turn back to the
    // progression's first bar.
    void drums(double beat, bool lastBar) {
        auto hit = [&](Instrument instrument, double at, double velocity) {
            out_.add({instrument, beat + at, 0.1, 0, velocity});
        };
        switch (style_.beat) {
            case Beat::none: break;
            case Beat::fourOnTheFloor:
                for (int i = 0; i < 4; ++i) hit(Instrument::kick, i, 1.0);
                hit(Instrument::snare, 1.0, 0.5);
                hit(Instrument::snare, 3.0, 0.6);
                break;
            case Beat::backbeat:
                hit(Instrument::kick, 0.0, 1.0);
                hit(Instrument::kick, 2.0, 0.9);
                hit(Instrument::kick, 2.5, 0.7);
                hit(Instrument::snare, 1.0, 0.9);
                if (lastBar) {
                    // A fill into the next pass.
                    for (int i = 0; i < 4; ++i)
                        hit(Instrument::snare, 3.0 + 0.25 * i, 0.5 + 0.12 * i);
                } else {
                    hit(Instrument::snare, 3.0, 0.9);
                }
                break;
            case Beat::halfTime:
                hit(Instrument::kick, 0.0, 1.0);
                hit(Instrument::kick, 1.75, 0.6);
                hit(Instrument::snare, 2.0, 1.0);
                if (lastBar) hit(Instrument::kick, 3.5, 0.7);
                break;
        }
    }

    void hats(double beat) {
        // With four on the floor, only the odd eighths play, all at 0.6 and between the kicks.
        // With any other beat, all eight play, the on-beat eighths louder.
        const bool offbeats = style_.beat == Beat::fourOnTheFloor;
        for (int i = 0; i < 8; ++i) {
            if (offbeats && i % 2 == 0) continue;
            out_.add({Instrument::hat, beat + 0.5 * i, 0.1, 0, i % 2 ? 0.6 : 1.0});
        }
    }

    // A tune over the progression: the rhythm of each pair of bars is asked and answered, the
    // notes walk the scale and land on the chord's tones on the strong beats, and the last bar
    // comes to rest on its chord's root.
    std::vector<Melody> writeMelody() {
        // Bars' rhythms in eighths, each adding up to a bar.
        static const std::vector<std::vector<int>> kRhythms = {
            {2, 2, 2, 2}, {3, 1, 2, 2}, {1, 1, 2, 4}, {2, 1, 1, 4}, {4, 2, 2}, {3, 3, 2}, {2, 2, 4},
        };
        // The range is in scale steps above the root. A root above key 52 puts the tune one octave
        // up and a lower root two octaves up. The range spans nine steps, and the walk starts four
        // steps in.
        const int bottom = track_.root > 52 ? 7 : 14;  // steps above the root: the tune's range
        const int top = bottom + 9;
        std::vector<Melody> tune;
        int step = bottom + 4;
        // Even bars take rhythm A and odd bars rhythm B, so bar pairs answer each other; both come
        // from the seeded Chooser.
        const size_t rhythmA =
            static_cast<size_t>(chooser_.below(static_cast<int>(kRhythms.size())));
        const size_t rhythmB =
            static_cast<size_t>(chooser_.below(static_cast<int>(kRhythms.size())));
        for (size_t bar = 0; bar < track_.chords.size(); ++bar) {
            const int degree = track_.chords[bar] - 1;
            const bool last = bar + 1 == track_.chords.size();
            // The last bar is a quarter then a dotted half, so the final note can be held as the
            // resting root.
            const std::vector<int> rhythm =
                last ? std::vector<int>{2, 6} : kRhythms[bar % 2 ? rhythmB : rhythmA];
            int at = 0;
            for (size_t n = 0; n < rhythm.size(); ++n) {
                // Each note moves the walk -2 to +2 steps, clamped back into the range before any
                // snapping.
                step += chooser_.below(5) - 2;
                step = std::clamp(step, bottom, top);
                // at counts eighths, so strong notes fall on beats 1 and 3 (eighths 0 and 4).
                const bool strong = at % 4 == 0;
                if (strong || (last && n + 1 == rhythm.size())) {
                    // The nearest chord tone, or the root to end on.
                    int best = step;
                    // Searches outward, trying below before above at each distance. Triad tones
                    // are at most three steps apart mod 7, so a chord tone is always found within
                    // one step.
                    for (int d = 0; d <= 3; ++d) {
                        if (inChord(step - d, degree)) {
                            best = step - d;
                            break;
                        }
                        if (inChord(step + d, degree)) {
                            best = step + d;
                            break;
                        }
                    }
                    step = best;
                    // The final note then steps down to the chord's root itself, up to four scale
                    // steps below the snapped tone, and may leave the range.
                    if (last && n + 1 == rhythm.size()) {
                        while (((step - degree) % 7 + 7) % 7 != 0) --step;
                    }
                }
                // A short rest now and then, except on the first beat and the last note.
                const bool rest = !strong && n + 1 < rhythm.size() && chooser_.below(6) == 0;
                // About one weak, non-final note in six becomes a rest. below(6) is drawn only
                // when the first two conditions hold, so these draws are part of the tune's
                // sequence. A rest still advances at.
                if (!rest) {
                    // Notes stop 0.1 beats short of their rhythm value, and weak ones are softer.
                    tune.push_back(
                        {bar, at / 2.0, rhythm[n] / 2.0 - 0.1, scaleKey(step), strong ? 1.0 : 0.8});
                }
                at += rhythm[n];
            }
        }
        return tune;
    }

    const elMusicTrack& track_;
    const Style& style_;
    elSequencer& out_;
    Chooser chooser_;
};

}  // namespace

// track is assigned only after every word passes, so on failure it keeps its old value. error
// starts as the usage text, which stands for a wrong word count, and is cleared on success.
bool elParseMusicTrack(const std::vector<std::string>& words, elMusicTrack& track,
                       std::string& error) {
    error = "expected \"<path> <beats per minute> <root> <mode> <chords> <style>\"";
    if (words.size() != 6) return false;
    elMusicTrack parsed;
    parsed.path = words[0];
    std::transform(parsed.path.begin(), parsed.path.end(), parsed.path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    char* end = nullptr;
    parsed.beatsPerMinute = std::strtod(words[1].c_str(), &end);
    // The whole word must be a number, and !(x >= 40) also rejects NaN.
    if (end == words[1].c_str() || *end != '\0' || !(parsed.beatsPerMinute >= 40.0) ||
        parsed.beatsPerMinute > 240.0) {
        error = "the tempo is not 40 to 240 beats per minute";
        return false;
    }
    parsed.root = keyOf(words[2]);
    if (parsed.root < 0) {
        error = "the root is not a note such as a2 or bb1";
        return false;
    }
    parsed.scale = scaleOf(words[3]);
    if (parsed.scale.empty()) {
        error = "the mode is not major, minor, dorian or lydian";
        return false;
    }
    if (!chordsOf(words[4], parsed.chords)) {
        error = "the chords are not 2 to 8 degrees 1 to 7 joined by '-'";
        return false;
    }
    if (styleNamed(words[5]) == nullptr) {
        error = "the style is not drift, pulse, drive, dark or fanfare";
        return false;
    }
    parsed.style = words[5];
    track = parsed;
    error.clear();
    return true;
}

std::vector<int16_t> elComposeMusic(const elMusicTrack& track, uint32_t sampleRate) {
    const Style* style = styleNamed(track.style);
    // A track not built by elParseMusicTrack may name an unknown style or carry a bad scale or no
    // chords; these give an empty piece instead of out-of-range reads.
    if (style == nullptr || track.scale.size() != 7 || track.chords.empty()) return {};
    // For example, four chords in fanfare's two sections run 4 × 4 × 2 = 32 beats.
    const double beats = 4.0 * static_cast<double>(track.chords.size() * style->sections.size());
    elSequencer sequencer(sampleRate, track.beatsPerMinute, beats);
    Composer(track, *style, sequencer).compose();
    // Loudness about -18 dBFS RMS, peaks held 3 dB under full scale for the encoder's overshoot.
    const std::vector<float> mixed = sequencer.render(0.125, 0.7);
    std::vector<int16_t> out(mixed.size());
    for (size_t i = 0; i < mixed.size(); ++i) {
        // Clamped to ±1, then rounded to the nearest step: 0.5 becomes 16384, and anything past
        // full scale stops at ±32767.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mixed[i], -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}
