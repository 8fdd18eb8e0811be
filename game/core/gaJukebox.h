#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/elMusic.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"

// The front end's playlist, read from the configuration script "config/jukebox":
// fe_music = { introMusic = "<name>", tracks = { "<name>", ... } }, names below "music/".
class gaPlaylist {
public:
    // Reads the configuration; a missing or malformed one gives an empty playlist, and one that
    // is missing or does not run is named on the error stream. True.
    bool load();
    void clear();
    // The track after the last one handed out, cycling; an invalid token when empty.
    elAudioName nextTrack();

    elAudioName introTrack;
    std::vector<elAudioName> tracks;
    int32_t nextIndex = 0;
    bool loaded = false;
};

// Fades the channel volumes of one music object in unscaled time.
class gaMusicFader {
public:
    void attach(const elSSP<elMusic>& music, uint8_t mask);
    void fadeTo(float target, float seconds);
    void setVolume(float volume);
    void update();

    elSSP<elMusic> music;
    float fromVolume = 0.0f;
    float toVolume = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    // 255 all four channel volumes, else bit i selects volume i.
    uint8_t channelMask = 255;
};

// The game's one music player: the front end's playlist and, during a level, the level's track.
// One music object streams at a time. Made by the game's init, lives for the whole run.
class gaJukebox {
public:
    static gaJukebox* instance();

    // Sets the base category volumes (both settings at 1).
    gaJukebox();
    gaJukebox(const gaJukebox&) = delete;
    gaJukebox& operator=(const gaJukebox&) = delete;

    // Loads the playlist and prepares its first track without starting it.
    void start();
    void playNextTrack(bool force);
    void playLevelTrack();
    void setLevelTrack(const elAudioName& track) { levelTrack = track; }
    // Asks for the level track after a short delay, fading out what plays (a level's load).
    void requestLevelTrack();
    void play(const elAudioName& track, bool startNow, bool force, bool levelMusic);
    void startVoice();
    void stop();
    void clearPlaylist();
    // Once per substep, from whichever state is current.
    void update();

    gaPlaylist playlist;
    elAudioName levelTrack;
    gaMusicFader fader;
    elSSP<elMusic> voice;
    elAudioName currentTrack;
    bool playlistPlaying = false;
    bool levelTrackPlaying = false;
    bool started = false;
    bool levelRequested = false;
    float delay = 0.0f;

private:
    void playLevelTrackFadingIn();
};
