// A sound bank (".wavebatch") read through the file manager, then each of its first sounds played
// through the audio manager on the test output: some whole, some looping between cues, with the
// mixer pulling their samples.
#include <algorithm>
#include <string>

#include "engine/audio/wsAudioBatch.h"
#include "engine/audio/wsAudioManager.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/audio/pfTestAudioBackend.h"
#include "tests/support/memoryFileManager.h"

namespace {

constexpr size_t kMaxSounds = 6;
constexpr const char* kBank = "audio/fuzz/audio.wavebatch";

wsAudioManager* startAudio() {
    pfSetMessageBoxHook([](const char*, const char*) {});
    pfTestAudioBackend::install(2, 48000);
    auto* manager = new wsAudioManager;
    manager->init();
    return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wsAudioManager* manager = startAudio();
    MemoryFileManager files;
    files.add(kBank, std::string(reinterpret_cast<const char*>(data), size));

    wsAudioBatch bank{elAudioName(kBank)};
    if (bank.load(kBank)) {
        vectorfast<elSSP<elAudio>> sounds;
        const size_t count = std::min(bank.resources().size(), kMaxSounds);
        for (size_t i = 0; i < count; ++i) {
            const std::string name = std::string("fuzz/") + bank.resources()[i]->name.getString();
            elSSP<elAudio> sound;
            manager->createSound(sound, elAudioName(name.c_str()), 0, 0);
            if (!sound) continue;
            if (i % 2 == 1) {
                sound->looping = true;
                sound->startCue = static_cast<int32_t>(i % 3);
                sound->loopCue = static_cast<int32_t>(i % 3) + 1;
                sound->endCue = i % 4 == 1 ? 2 : -1;
            }
            sound->play();
            sounds.push_back(sound);
        }
        for (int frame = 0; frame < 3; ++frame) {
            manager->update(1, 1.0f / 60.0f);
            if (pfTestAudioBackend* output = pfTestAudioBackend::current()) output->render(1024);
        }
        for (elSSP<elAudio>& sound : sounds) sound->stop();
        manager->update(1, 1.0f / 60.0f);
        sounds.clear();
        manager->update(1, 1.0f / 60.0f);
    }
    // The next input must be read afresh, not taken from the bank table.
    manager->purgeWaveBatches();
    return 0;
}
