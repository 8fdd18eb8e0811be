// Music from an Ogg Vorbis file, played by the audio manager on the test output for some frames,
// looping, with its streaming thread decoding in step with the updates. The input's first byte
// picks how the file is read (odd: streamed from the data folder, even: read whole), the rest is
// the file: a memory file in the data folder (a temporary folder, made the data folder by a small
// pack written once), replaced for each run.
//
// Each music object starts and joins a streaming thread of its own, which under the sanitizer
// costs more than all the rest of an input, so an input plays one object, not one of each kind.
// Its pitch makes the voice take the source eight times as fast as it plays, so a few short
// mixes use up buffers, refill them and run through the loop.
#include <unistd.h>

#include <string>

#include "engine/audio/wsAudioManager.h"
#include "engine/audio/wsMusic.h"
#include "engine/files/wsFileManager.h"
#include "platform/audio/pfTestAudioBackend.h"
#include "platform/files/pfMemoryFiles.h"
#include "platform/kernel/pfMessageBox.h"
#include "tests/support/tempFolder.h"
#include "tools/elPackWriter.h"

namespace {

struct Audio {
    TempFolder folder;
    wsFileManager files;
    wsAudioManager* manager = nullptr;

    Audio() {
        pfSetMessageBoxHook([](const char*, const char*) {});
        elPackWriter pack;
        std::string error;
        char home[4096];
        if (!pack.open(folder.path(), 0, error) ||
            !pack.add("readme.txt", "data", elPackMethod::stored, error) || !pack.finish(error) ||
            !getcwd(home, sizeof home) || chdir(folder.path().c_str()) != 0) {
            __builtin_trap();
        }
        const bool mounted = files.mountPacks();
        if (chdir(home) != 0 || !mounted) __builtin_trap();
        pfTestAudioBackend::install(2, 12000);
        manager = new wsAudioManager;
        manager->init();
    }
};

void play(wsAudioManager& manager, bool streamed) {
    elSSP<elMusic> music;
    manager.createMusic(music, elAudioName("fuzz"), streamed, 0, 0);
    if (!music) return;
    music->looping = true;
    music->pitch = 3.0f;
    music->play();
    for (int frame = 0; frame < 12; ++frame) {
        manager.update(1, 1.0f / 60.0f);
        if (pfTestAudioBackend* output = pfTestAudioBackend::current()) output->render(256);
        if (frame == 8) music->stop();
    }
    music.release();
    manager.update(1, 1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Audio* audio = new Audio;
    if (size == 0) return 0;
    pfPutMemoryFile(audio->folder.file("audio/fuzz.ogg"),
                    std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    play(*audio->manager, (data[0] & 1) != 0);
    return 0;
}
