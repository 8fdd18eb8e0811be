/*
 * Holds one process-wide backend factory that can be swapped atomically; make uses it when it is
 * set and otherwise falls back to the SDL backend.
 */
#include "platform/audio/pfAudioBackend.h"

#include <atomic>

#include "platform/audio/pfSdlAudioBackend.h"

namespace {

std::atomic<pfAudioBackend::Factory> backendFactory{nullptr};

}  // namespace

void pfAudioBackend::setFactory(Factory factory) { backendFactory.store(factory); }

pfAudioBackend* pfAudioBackend::make() {
    Factory factory = backendFactory.load();
    return factory ? factory() : pfSdlAudioBackend::make();
}
