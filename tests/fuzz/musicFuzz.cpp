// Music from an Ogg Vorbis file read whole through the file manager, played by the audio manager
// on the test output for some frames, looping, with its streaming thread decoding in step with
// the updates.
#include <string>

#include "engine/audio/wsAudioManager.h"
#include "engine/audio/wsMusic.h"
#include "platform/pfMessageBox.h"
#include "platform/pfTestAudioBackend.h"
#include "tests/support/memoryFileManager.h"

namespace {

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
    files.add("raw:audio/fuzz.ogg", std::string(reinterpret_cast<const char*>(data), size));

    elSSP<elMusic> music;
    manager->createMusic(music, elAudioName("fuzz"), false, 0, 0);
    if (!music) return 0;
    music->looping = true;
    music->play();
    for (int frame = 0; frame < 12; ++frame) {
        manager->update(1, 1.0f / 60.0f);
        if (pfTestAudioBackend* output = pfTestAudioBackend::current()) output->render(4096);
        if (frame == 8) music->stop();
    }
    music.release();
    manager->update(1, 1.0f / 60.0f);
    return 0;
}
