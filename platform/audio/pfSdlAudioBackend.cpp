/*
 * Sends the engine's mix to SDL. open requests a float32 device at the engine's exact format, and
 * SDL's audio thread calls pullMix, which turns the byte count into frames and pulls the engine's
 * render. Each open device is also listed in a global registry, so an atexit handler can close any
 * device still open when the program ends; close removes a device from that registry under the
 * same lock.
 */
#include "platform/audio/pfSdlAudioBackend.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/pfAudioEngine.h"

struct pfSdlAudioBackend::Device {
    SDL_AudioDeviceID id = 0;
    uint32_t channels = 0;
    pfAudioEngine* engine = nullptr;
};

namespace {

// Devices open now, closed by the exit handler if the program ends with them open.
std::mutex& openMutex() {
    // The mutex and list are allocated and never freed, so they are still usable from the exit
    // handler after static destruction.
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<pfSdlAudioBackend::Device*>& openDevices() {
    static auto* devices = new std::vector<pfSdlAudioBackend::Device*>;
    return *devices;
}

void closeAtExit() {
    std::lock_guard<std::mutex> lock(openMutex());
    for (pfSdlAudioBackend::Device* device : openDevices()) {
        if (device->id != 0) SDL_CloseAudioDevice(device->id);
        // A zero id tells a later close not to close the device again.
        device->id = 0;
    }
    openDevices().clear();
}

void SDLCALL pullMix(void* userdata, Uint8* stream, int length) {
    auto* device = static_cast<pfSdlAudioBackend::Device*>(userdata);
    // SDL passes bytes; for example, 4096 bytes of stereo float are 512 frames.
    const auto frames = static_cast<uint32_t>(length) / (device->channels * sizeof(float));
    device->engine->render(reinterpret_cast<float*>(stream), frames);
}

bool supportedChannels(int channels) {
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 8;
}

}  // namespace

pfAudioBackend* pfSdlAudioBackend::make() { return new (std::nothrow) pfSdlAudioBackend; }

pfSdlAudioBackend::~pfSdlAudioBackend() {
    close();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

pfResult pfSdlAudioBackend::initialise() {
    if (initialised_) return pfResults::ok;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return pfResults::fail;
    initialised_ = true;
    return pfResults::ok;
}

pfResult pfSdlAudioBackend::defaultFormat(uint32_t& channels, uint32_t& sampleRate) {
    // Stereo at 48000 Hz is the fallback when SDL reports nothing usable, and is also returned
    // with the error when the backend is not initialised.
    channels = 2;
    sampleRate = 48000;
    if (!initialised_) return pfResults::audioInvalidCall;
    SDL_AudioSpec own{};
    if (SDL_GetDefaultAudioInfo(nullptr, &own, 0) == 0) {
        if (supportedChannels(own.channels)) channels = own.channels;
        if (own.freq >= static_cast<int>(pfMinSampleRate) &&
            own.freq <= static_cast<int>(pfMaxSampleRate)) {
            sampleRate = static_cast<uint32_t>(own.freq);
        }
    }
    return pfResults::ok;
}

pfResult pfSdlAudioBackend::open(uint32_t channels, uint32_t sampleRate, pfAudioEngine* engine) {
    if (!initialised_ || device_) return pfResults::audioInvalidCall;
    if (!supportedChannels(static_cast<int>(channels))) return pfResults::invalidArgument;
    auto* device = new (std::nothrow) Device;
    if (!device) return pfResults::outOfMemory;
    device->channels = channels;
    device->engine = engine;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    // Buffer size in sample frames per callback.
    want.samples = 512;
    want.callback = pullMix;
    want.userdata = device;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id == 0) {
        delete device;
        return pfResults::audioDeviceInvalidated;
    }
    {
        static std::once_flag registered;
        // The exit handler is registered once, on the first successful open.
        std::call_once(registered, [] { std::atexit(closeAtExit); });
        std::lock_guard<std::mutex> lock(openMutex());
        openDevices().push_back(device);
    }
    device_ = device;
    // Unpausing starts the callbacks, only after device_ is set.
    SDL_PauseAudioDevice(device->id, 0);
    return pfResults::ok;
}

void pfSdlAudioBackend::close() {
    if (!device_) return;
    {
        std::lock_guard<std::mutex> lock(openMutex());
        // A device the exit handler already closed has id 0 here and is only removed from the
        // list.
        if (device_->id != 0) SDL_CloseAudioDevice(device_->id);
        std::erase(openDevices(), device_);
    }
    delete device_;
    device_ = nullptr;
}
