/*
 * Registers each audio object with the manager when it is built and unregisters it at most once.
 * On destruction a held voice goes back to the manager for reuse, or is deleted when there is no
 * manager; close stops and deletes the voice directly.
 */
#include "engine/audio/wsAudioObject.h"

#include "engine/audio/wsAudioManager.h"
#include "engine/audio/wsAudioVoice.h"

wsAudioObject::wsAudioObject(uint32_t objectKind) : kind(objectKind) {
    wsAudioManager* manager = wsAudioManager::get();
    if (manager) registered_ = manager->registerObject(this);
}

wsAudioObject::~wsAudioObject() {
    unregister();
    wsAudioManager* manager = wsAudioManager::get();
    if (voice && manager) {
        manager->releaseSourceVoice(voice);
    } else {
        delete voice;
    }
    voice = nullptr;
}

void wsAudioObject::unregister() {
    // The flag turns the second call (from a derived destructor, then from this base destructor)
    // into nothing.
    if (!registered_) return;
    registered_ = false;
    wsAudioManager* manager = wsAudioManager::get();
    if (manager) manager->unregisterObject(this);
}

void wsAudioObject::close() {
    if (voice) voice->stop(0);
    delete voice;
    voice = nullptr;
}
