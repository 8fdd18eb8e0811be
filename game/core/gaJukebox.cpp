/*
 * Plays the front end's playlist and a level's track through one streamed music object, and ramps
 * that object's channel volumes with a fader. The playlist comes from a script configuration and
 * hands out its tracks in a cycle. play stops the current voice, creates a new one, and may start
 * it with a one-second fade-in. requestLevelTrack fades the current voice out and sets a delay.
 * update counts that delay down and then switches to the level track, and it moves the playlist on
 * when a started track ends.
 */
#include "game/core/gaJukebox.h"

#include <cstdio>

#include "engine/audio/elAudioManager.h"
#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaGame.h"
#include "game/core/gaLevelSounds.h"

namespace {

elAudioName musicName(const char* name) {
    char path[256];
    // A null name gives just "music/"; snprintf cuts paths longer than 255 characters.
    std::snprintf(path, sizeof(path), "music/%s", name != nullptr ? name : "");
    return elAudioName(path);
}

}  // namespace

bool gaPlaylist::load() {
    static constexpr const char* kConfig = "config/jukebox";
    elSSP<elScriptContext> context;
    // A failed run is only reported: with no context the playlist is cleared and stays empty, and
    // load still returns true.
    if (!elScriptContext::runResource(context, elResource(kConfig))) {
        elScript::reportRunFailure(kConfig);
    }
    clear();
    if (context) {
        elScriptValue music = context->getGlobal("fe_music");
        elScriptValue intro = music.getField("introMusic");
        if (!intro.isNil()) introTrack = musicName(intro.toString());
        elScriptValue list = music.getField("tracks");
        const int32_t count = list.length();
        for (int32_t i = 0; i < count; ++i) {
            // An entry that is not a name is no track.
            if (const char* name = list.getStringAt(i)) tracks.push_back(musicName(name));
        }
    }
    nextIndex = 0;
    loaded = true;
    return true;
}

void gaPlaylist::clear() {
    tracks.clear();
    introTrack = elAudioName();
}

elAudioName gaPlaylist::nextTrack() {
    if (!loaded || tracks.empty()) return {};
    elAudioName track = tracks[static_cast<size_t>(nextIndex)];
    nextIndex += 1;
    // Cycles: with three tracks, a call at nextIndex 2 returns tracks[2] and sets nextIndex back
    // to 0.
    if (nextIndex >= static_cast<int32_t>(tracks.size())) nextIndex = 0;
    return track;
}

void gaMusicFader::attach(const elSSP<elMusic>& music_, uint8_t mask) {
    music = music_;
    channelMask = mask;
    if (!music) {
        duration = 0.0f;
        elapsed = 0.0f;
    }
}

void gaMusicFader::fadeTo(float target, float seconds) {
    int32_t first = 0;
    if (channelMask != 255) {
        while (first < 4 && (channelMask & (1u << first)) == 0) ++first;
        if (first == 4) first = 0;
    }
    fromVolume = music ? music->channelVolumes[first].load() : 0.0f;
    toVolume = target;
    duration = seconds;
    elapsed = 0.0f;
    // A zero duration makes update skip the fade entirely.
    if (target == fromVolume) duration = 0.0f;
}

void gaMusicFader::setVolume(float volume) {
    if (!music) return;
    for (int32_t i = 0; i < 4; ++i) {
        if (channelMask == 255 || (channelMask & (1u << i)) != 0) music->channelVolumes[i] = volume;
    }
}

void gaMusicFader::update() {
    if (duration <= 0.0f) return;
    elapsed += gaGame::stepTime;
    if (duration <= elapsed) {
        setVolume(toVolume);
        duration = 0.0f;
        elapsed = 0.0f;
    } else {
        // Linear ramp: from 0 to 1 over 1 s, with 0.25 s elapsed, the volume is 0.25.
        setVolume(fromVolume + (toVolume - fromVolume) * elapsed / duration);
    }
}

gaJukebox* gaJukebox::instance() {
    static gaJukebox jukebox;
    return &jukebox;
}

gaJukebox::gaJukebox() {
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio == nullptr) return;
    const float one = 1.0f;
    // The fixed category gets 1; each listed category gets its music and effects settings added,
    // so 2 when both are at 1.
    audio->setCategoryVolumes(gaCategory::kFixed, one);
    for (const gaCategory::Volume& v : gaCategory::kVolumes) {
        audio->setCategoryVolumes(v.mask, v.music + v.effects);
    }
}

void gaJukebox::start() {
    if (!playlist.load()) {
        playlistPlaying = false;
        return;
    }
    play(playlist.nextTrack(), false, true, false);
    playlistPlaying = true;
}

void gaJukebox::playNextTrack(bool force) {
    // A playing level track keeps the playlist from advancing.
    if (levelTrackPlaying || !playlist.loaded) return;
    play(playlist.nextTrack(), true, force, false);
    playlistPlaying = true;
}

void gaJukebox::playLevelTrack() {
    if (levelTrackPlaying || !levelTrack.isValid()) return;
    playlistPlaying = false;
    if (voice) voice->stop();
    // Cleared so update does not take the stopped voice for a finished playlist track.
    started = false;
    play(levelTrack, true, true, true);
    levelTrackPlaying = true;
}

void gaJukebox::requestLevelTrack() {
    if (levelTrackPlaying) return;
    levelRequested = true;
    // The delay equals the fade length, so the level track starts once the fade-out ends.
    delay = 0.25f;
    if (voice) fader.fadeTo(0.0f, 0.25f);
}

void gaJukebox::play(const elAudioName& name, bool startNow, bool force, bool levelMusic) {
    // A copy: the name may be one of this player's own, which stopping clears.
    const elAudioName track = name;
    if (currentTrack.isValid()) {
        if (currentTrack == track && !force) return;
        stop();
    }
    // An empty playlist hands out no name: there is then nothing to play.
    if (!track.isValid()) return;
    elAudioManager* audio = elAudioManager::getInstance();
    if (audio != nullptr) {
        audio->createMusic(voice, track, true, 0,
                           levelMusic ? gaCategory::kLevelMusic : gaCategory::kPlaylist);
    }
    // Mask 3 makes the fader drive channels 0 and 1 only.
    fader.attach(voice, 3);
    currentTrack = track;
    if (startNow) {
        startVoice();
        if (voice) fader.fadeTo(1.0f, 1.0f);
    }
}

void gaJukebox::startVoice() {
    if (voice && !voice->isPlaying()) {
        voice->play();
        for (auto& volume : voice->channelVolumes) volume = 1.0f;
        // Only level music loops; a playlist track ends, and update then starts the next one.
        voice->looping = levelTrackPlaying || levelRequested;
    }
    started = true;
}

void gaJukebox::stop() {
    voice.release();
    playlistPlaying = false;
    levelTrackPlaying = false;
    started = false;
    // With no music attached, the fader's duration drops to 0 and any running fade stops.
    fader.attach(elSSP<elMusic>(), 255);
    currentTrack = elAudioName();
}

void gaJukebox::clearPlaylist() {
    stop();
    playlist.clear();
    playlist.nextIndex = 0;
    playlist.loaded = false;
    playlistPlaying = false;
}

void gaJukebox::playLevelTrackFadingIn() {
    delay = 0.0f;
    playLevelTrack();
    if (voice) fader.fadeTo(1.0f, 1.0f);
}

void gaJukebox::update() {
    fader.update();
    if (!voice) {
        // Without a voice, for example when the playlist is empty, a pending request starts the
        // level track on the next update instead of waiting out the delay.
        if (delay > 0.0f) playLevelTrackFadingIn();
        return;
    }
    if (playlistPlaying && currentTrack.isValid() && started && !voice->isPlaying()) {
        playNextTrack(true);
    }
    if (delay > 0.0f) {
        // The delay counts down in scaled step time, while the fader uses unscaled stepTime.
        delay -= gaGame::scaledStepTime;
        if (delay <= 0.0f) playLevelTrackFadingIn();
    }
}
