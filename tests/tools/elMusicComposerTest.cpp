#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/dataSource.h"
#include "tests/support/oggDecode.h"
#include "tools/elMusicComposer.h"
#include "tools/elSoundRecipe.h"

namespace {

constexpr uint32_t kRate = 22050;

double decibels(double squares, size_t count) {
    return 20.0 * std::log10(std::sqrt(squares / static_cast<double>(count)) / 32768.0);
}

// What can be told of a loop without hearing it: its level, its peak, its quietest second, and
// whether the step from its last sample back to its first stands out from the steps inside it.
struct Measure {
    double level = 0.0;  // dBFS RMS
    int peak = 0;
    double quietestSecond = 0.0;  // dBFS RMS
    int seamStep = 0;
    int loudStep = 0;  // the 99th percentile of the steps between neighbouring samples
};

Measure measure(const std::vector<int16_t>& samples) {
    Measure m;
    double squares = 0.0;
    std::vector<int> steps;
    for (size_t i = 0; i < samples.size(); ++i) {
        squares += static_cast<double>(samples[i]) * samples[i];
        m.peak = std::max(m.peak, std::abs(static_cast<int>(samples[i])));
        if (i > 0) steps.push_back(std::abs(samples[i] - samples[i - 1]));
    }
    m.level = decibels(squares, samples.size());
    m.quietestSecond = 0.0;
    for (size_t start = 0; start + kRate <= samples.size(); start += kRate) {
        double window = 0.0;
        for (size_t i = start; i < start + kRate; ++i)
            window += static_cast<double>(samples[i]) * samples[i];
        m.quietestSecond = std::min(m.quietestSecond, decibels(window, kRate));
    }
    const auto percentile = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), percentile, steps.end());
    m.loudStep = *percentile;
    m.seamStep = std::abs(samples.front() - samples.back());
    return m;
}

// Every piece of the demo: it ends on a bar line after whole passes of its progression, plays
// at one common level with headroom, never falls silent, and its loop has no click.
TEST(elMusicComposer, TheDemoPiecesLoopCleanlyAtOneLevel) {
    std::vector<elMusicTrack> tracks;
    std::string error;
    ASSERT_TRUE(elReadMusicRecipes(readDataSource("audio/music.txt"), tracks, error)) << error;
    ASSERT_FALSE(tracks.empty());
    for (const elMusicTrack& track : tracks) {
        SCOPED_TRACE(track.path);
        const std::vector<int16_t> samples = elComposeMusic(track, kRate);
        ASSERT_GT(samples.size(), static_cast<size_t>(kRate));
        const double bar = 4.0 * 60.0 / track.beatsPerMinute * kRate;
        const double bars = static_cast<double>(samples.size()) / bar;
        EXPECT_NEAR(bars, std::round(bars), 1.0 / bar);
        EXPECT_EQ(static_cast<long>(std::round(bars)) % static_cast<long>(track.chords.size()), 0);
        const Measure m = measure(samples);
        EXPECT_GT(m.level, -22.0);
        EXPECT_LT(m.level, -16.0);
        EXPECT_LE(m.peak, 23000);  // 3 dB below full scale, for the encoder's overshoot
        EXPECT_GT(m.quietestSecond, -40.0);
        EXPECT_LE(m.seamStep, m.loudStep);
    }
}

// Through the Ogg writer, a piece decodes to exactly its own samples' count (a loop that gained
// padding would stutter at every turn), keeps its level and does not clip.
TEST(elMusicComposer, AnEncodedPieceDecodesToItsExactLengthUnclipped) {
    const std::string line = "music/test/piece 200 a2 major 1-5 fanfare";
    std::vector<elMusicTrack> tracks;
    std::string error;
    ASSERT_TRUE(elReadMusicRecipes(line, tracks, error)) << error;
    const std::vector<int16_t> composed = elComposeMusic(tracks[0], kRate);
    std::map<std::string, std::string> files;
    ASSERT_TRUE(elBuildMusic(line, files, error)) << error;
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(files.count("audio/music/test/piece.ogg"));
    const std::vector<int16_t> decoded = decodeOgg(files.begin()->second);
    ASSERT_EQ(decoded.size(), composed.size());
    const Measure before = measure(composed);
    const Measure after = measure(decoded);
    EXPECT_NEAR(after.level, before.level, 1.0);
    EXPECT_LT(after.peak, 32767);
    EXPECT_LE(after.seamStep, after.loudStep);
}

TEST(elMusicComposer, LinesThatAreNotPiecesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"music/a 120 a2 minor 1-5", "expected"},
        {"music/a 120 a2 minor 1-5 drive extra", "expected"},
        {"music/a 20 a2 minor 1-5 drive", "tempo"},
        {"music/a fast a2 minor 1-5 drive", "tempo"},
        {"music/a 120 h2 minor 1-5 drive", "root"},
        {"music/a 120 a9 minor 1-5 drive", "root"},
        {"music/a 120 a minor 1-5 drive", "root"},
        {"music/a 120 a#2 minor 1-5 drive", "expected"},  // '#' starts a comment
        {"music/a 120 a2 blues 1-5 drive", "mode"},
        {"music/a 120 a2 minor 1-8 drive", "chords"},
        {"music/a 120 a2 minor 1 drive", "chords"},
        {"music/a 120 a2 minor 1--5 drive", "chords"},
        {"music/a 120 a2 minor 1-5- drive", "chords"},
        {"music/a 120 a2 minor 15 drive", "chords"},
        {"music/a 120 a2 minor 1-5 polka", "style"},
    };
    for (const auto& c : cases) {
        std::vector<elMusicTrack> tracks;
        std::string error;
        const std::string recipe =
            "# a comment\nmusic/fine 90 eb1 dorian 1-4-5 drift\n" + std::string(c.line) + "\n";
        EXPECT_FALSE(elReadMusicRecipes(recipe, tracks, error)) << c.line;
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
    std::vector<elMusicTrack> tracks;
    std::string error;
    ASSERT_TRUE(elReadMusicRecipes("Music/Fine 90 bb1 lydian 1-4-5 drift # note\n", tracks, error))
        << error;
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].path, "music/fine");
    EXPECT_EQ(tracks[0].root, 34);  // b flat 1
    EXPECT_EQ(tracks[0].chords, (std::vector<int>{1, 4, 5}));
}

}  // namespace
