/*
 * Turns text recipes into audio files held in memory and keyed by output path. Both recipe kinds
 * pass through forEachLine, which strips comments, splits words and prefixes any error with its
 * line number. Sound lines are synthesised at 22050 Hz as 16-bit mono and grouped by directory,
 * one elWaveBatchWriter each. Music lines become elMusicTrack values that are composed and encoded
 * to Ogg Vorbis concurrently.
 */
#include "tools/elSoundRecipe.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <sstream>
#include <vector>

#include "tools/elMusicComposer.h"
#include "tools/elOggVorbisEncoder.h"
#include "tools/elWaveBatchWriter.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int16_t sample(double value) {
    // Values are clamped to ±1, then scaled to ±30000, a little under the 16-bit limit of 32767.
    return static_cast<int16_t>(std::clamp(value, -1.0, 1.0) * 30000.0);
}

std::vector<int16_t> synthesise(const std::string& shape, double seconds, double hertz) {
    const size_t count = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> out(count);
    // A fixed seed gives a noise sound the same samples on every build.
    uint32_t noise = 12345;
    // A loop holds whole periods, so that its end meets its start.
    if (shape == "loop" && hertz > 0.0) {
        // Example: 2 s at 440.3 Hz rounds to 881 periods, so the tone plays at 440.5 Hz. At least
        // one whole period is kept for very short or very low sounds.
        const double periods = std::max(1.0, std::round(seconds * hertz));
        hertz = periods / seconds;
    }
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double decay = std::exp(-4.0 * t / seconds);
        double v = 0.0;
        if (shape == "tone") {
            v = std::sin(2 * kPi * hertz * t) * decay;
        } else if (shape == "sweep") {
            const double f = hertz * (1.0 + t / seconds);
            v = std::sin(2 * kPi * f * t) * decay;
        } else if (shape == "noise") {
            noise = noise * 1664525u + 1013904223u;
            v = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * decay;
        } else if (shape == "loop") {
            v = 0.6 * std::sin(2 * kPi * hertz * t) + 0.2 * std::sin(4 * kPi * hertz * t);
        } else {
            // Only "beep" reaches this branch, because isKnownShape refuses every other name
            // before synthesise is called.
            v = (std::sin(2 * kPi * hertz * t) >= 0.0 ? 0.5 : -0.5) * decay;
        }
        out[i] = sample(v * 0.8);
    }
    return out;
}

bool isKnownShape(const std::string& shape) {
    return shape == "tone" || shape == "sweep" || shape == "noise" || shape == "loop" ||
           shape == "beep";
}

// Each recipe line without its comment, split into words; calls use(words, lineNumber).
template <class Use>
bool forEachLine(const std::string& recipes, std::string& error, Use use) {
    std::istringstream lines(recipes);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Everything from the first '#' is dropped, so a word cannot contain '#'.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        // Blank and comment-only lines are skipped but still counted, so reported line numbers
        // match the file.
        if (parts.empty()) continue;
        if (!use(parts, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

// A number above 0 and at most most.
bool positive(const std::string& text, double most, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole word must be a number: "2s" stops strtod early and fails. NaN fails value > 0.0,
    // and infinity fails value <= most.
    return end != text.c_str() && *end == '\0' && value > 0.0 && value <= most;
}

constexpr double kMostSeconds = 600.0;
constexpr double kMostHertz = 20000.0;

}  // namespace

bool elBuildSoundBanks(const std::string& recipes, std::map<std::string, std::string>& banks,
                       std::string& error) {
    std::map<std::string, elWaveBatchWriter> writers;
    const bool read = forEachLine(
        recipes, error, [&writers](const std::vector<std::string>& parts, std::string& why) {
            double seconds = 0.0, hertz = 0.0;
            const std::string path = parts.empty() ? "" : lower(parts[0]);
            const size_t slash = path.rfind('/');
            // Example: "UI/Click tone 0.2 880" lower-cases to "ui/click", giving directory "ui"
            // and name "click". "a/b/c" keeps "a/b" as the directory. A leading or trailing slash
            // leaves one side empty and is refused.
            if (parts.size() != 4 || slash == std::string::npos || slash == 0 ||
                slash + 1 == path.size() || !isKnownShape(parts[1]) ||
                !positive(parts[2], kMostSeconds, seconds) ||
                !positive(parts[3], kMostHertz, hertz)) {
                why = "expected \"<directory>/<name> <shape> <seconds> <hertz>\"";
                return false;
            }
            writers[path.substr(0, slash)].addPcm16(path.substr(slash + 1), kRate, 1,
                                                    synthesise(parts[1], seconds, hertz));
            return true;
        });
    // On any bad line, banks is left untouched, because writers are turned into bytes only after
    // every line has been read.
    if (!read) return false;
    for (const auto& [directory, writer] : writers) {
        // There is one bank per directory. Assigning replaces any entry already in banks under the
        // same path.
        banks["audio/" + directory + "/audio.wavebatch"] = writer.bytes();
    }
    return true;
}

bool elReadMusicRecipes(const std::string& recipes, std::vector<elMusicTrack>& tracks,
                        std::string& error) {
    tracks.clear();
    return forEachLine(recipes, error,
                       [&tracks](const std::vector<std::string>& parts, std::string& why) {
                           elMusicTrack track;
                           if (!elParseMusicTrack(parts, track, why)) return false;
                           tracks.push_back(track);
                           return true;
                       });
}

bool elBuildMusic(const std::string& recipes, std::map<std::string, std::string>& files,
                  std::string& error) {
    std::vector<elMusicTrack> tracks;
    if (!elReadMusicRecipes(recipes, tracks, error)) return false;
    // The pieces are independent and the slowest part of the data: each is made on a thread of
    // its own where one can be had, else when its result is asked for.
    std::vector<std::future<std::string>> made;
    for (const elMusicTrack& track : tracks) {
        // The task holds a reference to its track, and tracks is not changed until every future
        // has been waited on. The launch policy lets the library either start a thread or run the
        // task in get.
        made.push_back(std::async(std::launch::async | std::launch::deferred, [&track] {
            const std::vector<int16_t> samples = elComposeMusic(track, kRate);
            return elEncodeOggVorbis(samples.data(), samples.size(), 1, kRate, 0.1f);
        }));
    }
    bool encoded = true;
    // Every future is waited on, even after a failure, so no task outlives tracks. Only the first
    // failure is reported, but every result is stored, even an empty one.
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string ogg = made[i].get();
        // An empty encoder result is taken as failure.
        if (ogg.empty() && encoded) {
            error = tracks[i].path + ": the encoder failed";
            encoded = false;
        }
        files["audio/" + tracks[i].path + ".ogg"] = std::move(ogg);
    }
    return encoded;
}
