/*
 * Synthesises a looping piece of music into a float buffer. add only collects notes, and render
 * does the work. renderNote writes each note into a dry buffer and, scaled by its instrument's
 * echo share, into a wet buffer. addEcho then feeds the wet buffer through a circular feedback
 * delay into the dry one, and the mix is scaled to the requested loudness. Pitched instruments
 * read wavetables built on first use through a one-pole lowpass and an envelope, while drums come
 * from sines and noise seeded per note, so the same notes give the same samples.
 */
#include "tools/elSequencer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kTableSize = 2048;
using Table = std::array<float, kTableSize + 1>;  // one guard entry for the interpolation

// One cycle summed from harmonics 1..count, harmonic k at weight(k) (0 leaves it out).
template <class Weight>
Table harmonicTable(int count, Weight weight) {
    Table table{};
    double peak = 0.0;
    std::array<double, kTableSize> sum{};
    for (size_t i = 0; i < kTableSize; ++i) {
        for (int k = 1; k <= count; ++k) {
            sum[i] += weight(k) * std::sin(2.0 * kPi * k * static_cast<double>(i) / kTableSize);
        }
        peak = std::max(peak, std::abs(sum[i]));
    }
    // Dividing by the largest magnitude makes every table reach exactly 1 at its peak whatever its
    // weights, so instrument gains compare across waveforms.
    for (size_t i = 0; i < kTableSize; ++i) table[i] = static_cast<float>(sum[i] / peak);
    // The guard entry repeats the first one, so lookUp can read index + 1 at the last index
    // without wrapping.
    table[kTableSize] = table[0];
    return table;
}

// Band-limited for notes up to about 1.3 kHz at 22050 Hz, which is as high as the music goes.
const Table& sineTable() {
    static const Table table = harmonicTable(1, [](int) { return 1.0; });
    return table;
}
const Table& sawTable() {
    static const Table table = harmonicTable(8, [](int k) { return 1.0 / k; });
    return table;
}
const Table& squareTable() {
    static const Table table = harmonicTable(9, [](int k) { return k % 2 ? 1.0 / k : 0.0; });
    return table;
}
const Table& triangleTable() {
    // Only odd harmonics are used, at 1/k² with alternating signs: +1, -1/9, +1/25, -1/49, +1/81.
    static const Table table =
        harmonicTable(9, [](int k) { return k % 2 ? 1.0 / (k * k) * (k % 4 == 1 ? 1 : -1) : 0.0; });
    return table;
}

// phase in cycles, any value.
float lookUp(const Table& table, double phase) {
    // Only the fractional part of the phase matters, so phases that grow without bound or go
    // negative stay in one cycle. For example, 3.25 reads position 512 of 2048, and -0.25 reads
    // position 1536.
    const double position = (phase - std::floor(phase)) * kTableSize;
    const size_t index = static_cast<size_t>(position);
    const float into = static_cast<float>(position - static_cast<double>(index));
    return table[index] + (table[index + 1] - table[index]) * into;
}

// Equal temperament with key 69 at 440 Hz: key 60 gives 440·2^(-9/12) ≈ 261.6 Hz, and key 81 gives
// 880 Hz.
double hertzOf(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

// Attack, decay to sustain, held, then a linear release; stepped one sample at a time.
struct Envelope {
    double attack, decay, sustain, release;
};

// The level depends on how many samples came before, so one run serves exactly one note and next
// must be called once per output sample.
class EnvelopeRun {
public:
    EnvelopeRun(const Envelope& shape, double held, uint32_t rate)
        : shape_(shape),
          dt_(1.0 / rate),
          fall_(std::exp(-dt_ / shape.decay)),
          heldSamples_(static_cast<size_t>(held * rate)) {}

    // The level at the next sample.
    double next() {
        const double t = static_cast<double>(index_) * dt_;
        double level = 0.0;
        if (index_ < heldSamples_) {
            if (t < shape_.attack) {
                level = t / shape_.attack;
            } else {
                // decaying_ is 1 on the first sample after the attack, so the decay starts from
                // full level and falls toward sustain.
                level = shape_.sustain + (1.0 - shape_.sustain) * decaying_;
                decaying_ *= fall_;
            }
            // Remembering the last held level lets the release start where the note actually was,
            // even when it ends mid-attack or mid-decay.
            releasedFrom_ = level;
        } else {
            const double into = static_cast<double>(index_ - heldSamples_) * dt_;
            // Falls linearly to zero over release seconds; the max keeps the level at zero after
            // that.
            level = releasedFrom_ * std::max(0.0, 1.0 - into / shape_.release);
        }
        ++index_;
        return level;
    }

private:
    Envelope shape_;
    double dt_;
    double fall_;
    size_t heldSamples_;
    size_t index_ = 0;
    double decaying_ = 1.0;
    double releasedFrom_ = 0.0;
};

struct Tone {
    const Table* table;
    std::array<double, 2> detune;  // cents of each of the (up to) two oscillators
    int oscillators;
    Envelope envelope;
    double cutoff;       // lowpass, Hz
    double cutoffSweep;  // extra Hz at the start, falling away with the decay
    double gain;
    double echo;  // share sent to the echo
};

Tone toneOf(elSequencer::Instrument instrument) {
    using I = elSequencer::Instrument;
    // Fields are in order: table, detune in cents, oscillator count, envelope (attack, decay,
    // sustain level, release), cutoff, cutoff sweep, gain and echo share. Pad is the only
    // two-oscillator tone. Bell takes the default, and renderNote adds its partial.
    switch (instrument) {
        case I::pad:
            return {&sawTable(), {-7.0, 7.0}, 2, {0.35, 1.2, 0.8, 0.7}, 1300, 0, 0.16, 0.15};
        case I::bass:
            // Bass alone sweeps its filter: it opens at 380 + 1400 = 1780 Hz and falls back toward
            // 380 Hz with the 0.25 s decay.
            return {&sawTable(), {0.0, 0.0}, 1, {0.005, 0.25, 0.6, 0.06}, 380, 1400, 0.5, 0};
        case I::pluck:
            return {&triangleTable(), {0.0, 0.0}, 1, {0.003, 0.16, 0.0, 0.05}, 3000, 0, 0.34, 0.45};
        case I::lead:
            return {&squareTable(), {0.0, 0.0}, 1, {0.02, 0.4, 0.7, 0.15}, 2400, 0, 0.2, 0.35};
        default: return {&sineTable(), {0.0, 0.0}, 1, {0.002, 0.9, 0.0, 0.3}, 6000, 0, 0.3, 0.4};
    }
}

// A linear congruential generator. The top 24 of its 32 bits, divided by 2^23 and shifted down by
// 1, give values in [-1, 1).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Coefficient k of the lowpass y += k·(x − y). At 22050 Hz, a 5000 Hz cutoff gives k ≈ 0.76, and
// lower cutoffs give smaller k and more smoothing.
double onePole(double cutoff, uint32_t rate) {
    return 1.0 - std::exp(-2.0 * kPi * cutoff / static_cast<double>(rate));
}

}  // namespace

// The length is rounded to whole samples: 16 beats at 120 bpm and 22050 Hz is 16 × 0.5 × 22050 =
// 176400 samples.
elSequencer::elSequencer(uint32_t sampleRate, double beatsPerMinute, double beats)
    : rate_(sampleRate),
      secondsPerBeat_(60.0 / beatsPerMinute),
      length_(static_cast<size_t>(std::llround(beats * 60.0 / beatsPerMinute * sampleRate))) {}

void elSequencer::renderNote(const Note& note, std::vector<float>& dry,
                             std::vector<float>& wet) const {
    // Beat 2 at 120 bpm and 22050 Hz starts at sample 22050. The modulo below needs length_ above
    // zero, which render ensures before any note is rendered.
    const size_t start = static_cast<size_t>(std::llround(note.beat * secondsPerBeat_ * rate_));
    const double dt = 1.0 / rate_;
    // Samples go in one after another from the start, wrapping at the loop's end.
    size_t at = start % length_;
    // put writes at the current position and advances, so every branch must emit its samples in
    // time order. A note longer than the loop wraps more than once and adds onto itself.
    auto put = [&](double value, double echo) {
        dry[at] += static_cast<float>(value);
        if (echo > 0.0) wet[at] += static_cast<float>(value * echo);
        if (++at == length_) at = 0;
    };
    // Seeding from start and instrument makes each drum hit repeatable across renders, while hits
    // at different positions get different noise.
    Noise noise(static_cast<uint32_t>(start) ^ static_cast<uint32_t>(note.instrument));
    const double v = note.velocity;
    switch (note.instrument) {
        case Instrument::kick: {
            double phase = 0.0;
            const size_t count = static_cast<size_t>(0.35 * rate_);
            for (size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) * dt;
                // The frequency starts at 45 + 95 = 140 Hz and falls toward 45 Hz with a 30 ms
                // time constant. Adding it into phase each sample keeps the wave continuous while
                // it falls.
                phase += (45.0 + 95.0 * std::exp(-t / 0.03)) * dt;
                put(0.85 * v * std::sin(2.0 * kPi * phase) * std::exp(-t / 0.11), 0.0);
            }
            return;
        }
        case Instrument::snare: {
            double low = 0.0;
            const double k = onePole(5000, rate_);
            const size_t count = static_cast<size_t>(0.25 * rate_);
            for (size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) * dt;
                low += k * (noise.next() - low);
                const double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.04);
                put(v * (0.55 * low * std::exp(-t / 0.08) + 0.35 * body), 0.1);
            }
            return;
        }
        case Instrument::hat: {
            double low = 0.0;
            const double k = onePole(6000, rate_);
            const size_t count = static_cast<size_t>(0.09 * rate_);
            for (size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) * dt;
                const double white = noise.next();
                low += k * (white - low);
                // Fades in over a millisecond so its start does not click.
                const double attack = std::min(1.0, t * 1000.0);
                // white − low is what the 6000 Hz lowpass takes away, which leaves the bright,
                // high part of the noise.
                put(0.22 * v * (white - low) * attack * std::exp(-t / 0.022), 0.0);
            }
            return;
        }
        default: break;
    }
    const Tone tone = toneOf(note.instrument);
    const double held = note.length * secondsPerBeat_;
    // The note runs on for its release after being held, so the envelope reaches zero by the last
    // sample.
    const size_t count = static_cast<size_t>((held + tone.envelope.release) * rate_);
    const double hertz = hertzOf(note.key);
    const bool bell = note.instrument == Instrument::bell;
    const bool vibrato = note.instrument == Instrument::lead;
    std::array<double, 2> phase{};
    std::array<double, 2> step{};
    for (int o = 0; o < tone.oscillators; ++o) {
        // Cents become a frequency ratio 2^(cents/1200), so ±7 cents is about ±0.4%. The step is
        // in cycles per sample, the unit lookUp's phase uses.
        step[o] = hertz * std::pow(2.0, tone.detune[o] / 1200.0) * dt;
    }
    double filtered = 0.0;
    double k = onePole(tone.cutoff, rate_);
    double vibratoPhase = 0.0;
    EnvelopeRun envelope(tone.envelope, held, rate_);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dt;
        double bend = 1.0;
        // The vibrato waits 0.25 s into the note, then bends the pitch at 5.5 Hz.
        if (vibrato && t > 0.25) {
            // A fifth of a semitone either way.
            vibratoPhase += 5.5 * dt;
            bend = 1.0 + 0.0116 * lookUp(sineTable(), vibratoPhase);
        }
        double value = 0.0;
        for (int o = 0; o < tone.oscillators; ++o) {
            phase[o] += step[o] * bend;
            value += lookUp(*tone.table, phase[o]);
        }
        // Averaging keeps the two-saw pad within the same ±1 range as a single oscillator.
        value /= tone.oscillators;
        if (bell) {
            value =
                0.75 * value + 0.25 * lookUp(sineTable(), hertz * 2.76 * t) * std::exp(-t / 0.25);
        }
        // The swept coefficient is recomputed only every 16 samples, so k changes in steps; in
        // between it stays fixed.
        if (tone.cutoffSweep > 0.0 && i % 16 == 0) {
            k = onePole(tone.cutoff + tone.cutoffSweep * std::exp(-t / tone.envelope.decay), rate_);
        }
        filtered += k * (value - filtered);
        // envelope.next is called exactly once per put, which keeps the envelope in step with the
        // samples.
        put(tone.gain * v * filtered * envelope.next(), tone.echo);
    }
}

// A dotted-eighth echo, fed back and darkened on each repeat; circular like the notes, so that
// the repeats of the loop's last notes ring over its start.
void elSequencer::addEcho(const std::vector<float>& wet, std::vector<float>& out) const {
    // At 120 bpm and 22050 Hz, 0.75 × 0.5 × 22050 = 8268.75, truncated to 8268 samples. A delay of
    // zero, or of the whole loop or more, leaves the echo out.
    const size_t delay = static_cast<size_t>(0.75 * secondsPerBeat_ * rate_);
    if (delay == 0 || delay >= length_) return;
    constexpr double kFeedback = 0.4;
    const double k = onePole(2500, rate_);
    std::vector<double> line(length_, 0.0);
    double low = 0.0;
    // Each pass adds the repeats that wrap around once more; three leave less than feedback^3.
    for (int pass = 0; pass < 3; ++pass) {
        // Within a pass, positions before delay read the previous pass's tail, which is how
        // repeats of the loop's end reach its start. The filter state low carries on across
        // passes.
        for (size_t i = 0; i < length_; ++i) {
            const double back = line[(i + length_ - delay) % length_];
            low += k * (back - low);
            line[i] = wet[i] + kFeedback * low;
        }
    }
    for (size_t i = 0; i < length_; ++i) {
        // Reading the line one delay late means the first echo lands a dotted eighth after the
        // note, and the wet signal itself is not added to the mix again.
        out[i] += static_cast<float>(0.5 * line[(i + length_ - delay) % length_]);
    }
}

std::vector<float> elSequencer::render(double rmsLevel, double peakLevel) const {
    std::vector<float> dry(length_, 0.0f);
    // An empty loop returns here, which also keeps renderNote's modulo away from a zero length.
    if (length_ == 0) return dry;
    std::vector<float> wet(length_, 0.0f);
    for (const Note& note : notes_) renderNote(note, dry, wet);
    addEcho(wet, dry);
    double squares = 0.0, peak = 0.0;
    for (float value : dry) {
        squares += static_cast<double>(value) * value;
        peak = std::max(peak, static_cast<double>(std::abs(value)));
    }
    const double rms = std::sqrt(squares / static_cast<double>(length_));
    // Silence is returned unscaled. An RMS above zero implies a peak above zero, so the division
    // below is always defined.
    if (rms <= 0.0) return dry;
    // Example: RMS 0.1 and peak 0.5, asked for 0.2 and 0.9, gives min(2.0, 1.8) = 1.8. The peak
    // limit wins, and the RMS ends at 0.18.
    const double gain = std::min(rmsLevel / rms, peakLevel / peak);
    for (float& value : dry) value = static_cast<float>(value * gain);
    return dry;
}
