// Mixes 64 looping voices (22.05 to 48 kHz, mono and stereo, 16- and 8-bit, with varied
// volumes and pitches) into 48 kHz stereo for 10 seconds of audio, in 10 ms passes as an output
// device asks for them, and prints the share of one core the mixing took. Target: under 3%.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/audio/pfAudioEngine.h"
#include "platform/audio/pfTestAudioBackend.h"

namespace {

// Counts only the CPU time used by the calling thread, as seconds plus nanoseconds; wall time is
// measured apart.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
    constexpr uint32_t kRate = 48000;
    constexpr uint32_t kSeconds = 10;
    constexpr uint32_t kVoices = 64;
    // 48000 / 100 = 480 frames per pass, or 10 ms, so 10 seconds take 1000 passes.
    constexpr uint32_t kPass = kRate / 100;
    const uint32_t rates[] = {22050, 32000, 44100, 48000};

    // Two output channels at 48 kHz; current() later returns this backend, which the passes are
    // pulled from.
    pfTestAudioBackend::install(2, kRate);
    pfAudioEngine* engine = nullptr;
    pfMasteringVoice* master = nullptr;
    if (pfFailed(pfAudioEngine::create(engine)) ||
        pfFailed(engine->createMasteringVoice(master, 2, kRate, 0, 0, nullptr))) {
        fprintf(stderr, "no engine\n");
        return 1;
    }
    std::vector<std::vector<uint8_t>> data(kVoices);
    std::vector<pfSourceVoice*> voices;
    uint32_t seed = 1;
    for (uint32_t v = 0; v < kVoices; ++v) {
        pfWaveFormat format;
        // Even voices are mono and odd ones stereo, the rates repeat every four voices, and every
        // eighth voice (7, 15, ...) is 8-bit. Voice 7, for example, is stereo at 48 kHz with 8
        // bits: blockAlign 2, 96000 bytes per second.
        format.channels = static_cast<uint16_t>(1 + v % 2);
        format.samplesPerSec = rates[v % 4];
        format.bitsPerSample = v % 8 == 7 ? 8 : 16;
        format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
        pfSourceVoice* voice = nullptr;
        if (pfFailed(engine->createSourceVoice(voice, format, pfAudioFlags::useFilter, 11.0f,
                                               nullptr, nullptr))) {
            fprintf(stderr, "voice %u refused\n", v);
            return 1;
        }
        // Two seconds of noise, looping for ever.
        data[v].resize(size_t{format.avgBytesPerSec} * 2);
        for (uint8_t& byte : data[v]) {
            // A linear congruential step; only the top byte is kept, because the low bits of such
            // a generator repeat quickly. One seed runs through all voices, so each voice gets
            // different noise, and every run gets the same noise.
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        pfAudioBuffer buffer;
        buffer.audioData = data[v].data();
        buffer.audioBytes = static_cast<uint32_t>(data[v].size());
        buffer.loopCount = pfLoopInfinite;
        voice->submitSourceBuffer(buffer);
        // Volumes run from 0.02 for voice 0 to 0.083 for voice 63.
        voice->setVolume(0.02f + 0.001f * static_cast<float>(v));
        // Every third voice plays at its own rate; the rest are resampled, from 0.905 for voice 1
        // to 1.21 for voice 62.
        voice->setFrequencyRatio(v % 3 == 0 ? 1.0f : 0.9f + 0.005f * static_cast<float>(v));
        voice->start();
        voices.push_back(voice);
    }

    pfTestAudioBackend* output = pfTestAudioBackend::current();
    double checksum = 0.0;
    const double cpuStart = threadSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (uint32_t pass = 0; pass < kSeconds * 100; ++pass) {
        const std::vector<float> out = output->render(kPass);
        // One sample from each pass goes into the printed checksum, so the mixed output is read.
        checksum += out[pass % out.size()];
    }
    const double cpu = threadSeconds() - cpuStart;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    printf("mixed %u voices for %u s of 48 kHz stereo: %.3f s of CPU (%.3f s wall)\n", kVoices,
           kSeconds, cpu, wall);
    // CPU seconds per second of audio: 0.2 s of CPU over 10 s gives 2%.
    printf("share of one core: %.2f%% (target under 3%%)  [checksum %.3f]\n",
           100.0 * cpu / kSeconds, checksum);

    for (pfSourceVoice* voice : voices) voice->destroyVoice();
    master->destroyVoice();
    engine->release();
    // Exit 2 means over the target; 1 is left for a failed setup.
    return cpu / kSeconds < 0.03 ? 0 : 2;
}
