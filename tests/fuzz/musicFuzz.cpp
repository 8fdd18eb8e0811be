// Music from an Ogg Vorbis file, streamed from the data folder and then read whole, each played by
// the audio manager on the test output for some frames, looping, with its streaming thread
// decoding in step with the updates. The input is a memory file in the data folder (a temporary
// folder, made the data folder by a small pack written once), replaced for each run.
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
        pfTestAudioBackend::install(2, 48000);
        manager = new wsAudioManager;
        manager->init();
    }
};

void play(wsAudioManager& manager, bool streamed) {
    elSSP<elMusic> music;
    manager.createMusic(music, elAudioName("fuzz"), streamed, 0, 0);
    if (!music) return;
    music->looping = true;
    music->play();
    for (int frame = 0; frame < 12; ++frame) {
        manager.update(1, 1.0f / 60.0f);
        if (pfTestAudioBackend* output = pfTestAudioBackend::current()) output->render(4096);
        if (frame == 8) music->stop();
    }
    music.release();
    manager.update(1, 1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Audio* audio = new Audio;
    pfPutMemoryFile(audio->folder.file("audio/fuzz.ogg"),
                    std::string(reinterpret_cast<const char*>(data), size));
    play(*audio->manager, true);
    play(*audio->manager, false);
    return 0;
}
