/*
 * Tests the music and sound side of the game. It covers the jukebox playlist read from its
 * configuration script, how that playlist cycles and loops, level tracks requested by a level,
 * error reporting for bad configurations, level music chosen per galaxy, music fades, category
 * volumes from the settings, and fading of looping level sound channels. The fixture clears the
 * shared jukebox's playlist, level request, level track and delay before each test. Every track
 * the jukebox starts appears at the back of the fake audio's music list.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/gaJukebox.h"
#include "game/core/gaLevelSounds.h"
#include "game/core/gaSoundTable.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/game/core/gameFixture.h"
#include "tests/support/loadFailureLog.h"

namespace {

class JukeboxTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        jukebox.clearPlaylist();
        jukebox.levelRequested = false;
        jukebox.levelTrack = elAudioName();
        jukebox.delay = 0.0f;
    }
    std::string current() const { return jukebox.currentTrack.getString(); }
    // The playing music ends by itself.
    void endTrack() { audio.music.back()->playing = false; }

    gaJukebox& jukebox = *gaJukebox::instance();
};

}  // namespace

TEST_F(JukeboxTest, PlaylistCyclesAndOnlyLoopsAfterTheFirstLevel) {
    addScript("config/jukebox",
              "fe_music = { introMusic = 'intro', tracks = { 't1', 't2', 't3' } }");
    // Track names gain the "music/" prefix. Start names the first track without playing it, and
    // playNextTrack(true) then plays the second.
    jukebox.start();
    EXPECT_EQ(current(), "music/t1");
    EXPECT_FALSE(audio.music.back()->playing);
    jukebox.playNextTrack(true);
    EXPECT_EQ(current(), "music/t2");
    EXPECT_TRUE(audio.music.back()->playing);
    // Before the first level the playlist does not loop, so a track ends by itself and update
    // moves on.
    EXPECT_FALSE(audio.music.back()->looping.load());
    EXPECT_EQ(audio.music.back()->categories.load(), gaCategory::kPlaylist);
    // Each ended track makes update pick the next one, wrapping from t3 back to t1.
    for (const char* next : {"music/t3", "music/t1", "music/t2"}) {
        endTrack();
        jukebox.update();
        EXPECT_EQ(current(), next);
    }
    // The same track again without force changes nothing; with force it restarts.
    const size_t made = audio.music.size();
    jukebox.play(jukebox.currentTrack, true, false, false);
    EXPECT_EQ(audio.music.size(), made);
    jukebox.play(jukebox.currentTrack, true, true, false);
    EXPECT_EQ(audio.music.size(), made + 1);

    // A level asks for its track: it plays, looping, at the next update without a voice.
    jukebox.clearPlaylist();
    // Index -1 gives the same music as galaxy 0, as the galaxy test below shows.
    jukebox.setLevelTrack(gaSoundTable::instance()->getLevelMusic(-1));
    jukebox.requestLevelTrack();
    // SetUp cleared the delay, so the request is played at this update.
    jukebox.update();
    EXPECT_EQ(current(), "music/ingame/1_helios");
    EXPECT_TRUE(audio.music.back()->looping.load());
    EXPECT_EQ(audio.music.back()->categories.load(), gaCategory::kLevelMusic);
    // Back in the front end the playlist now loops too.
    jukebox.clearPlaylist();
    jukebox.start();
    jukebox.playNextTrack(true);
    EXPECT_TRUE(audio.music.back()->looping.load());
}

// A configuration without tracks gives an empty playlist; one that is missing or does not run
// is named on the error stream too, once however often the front end loads it.
TEST_F(JukeboxTest, AMissingOrBrokenConfigurationGivesAnEmptyPlaylist) {
    const std::string stopped = LoadFailureLog::line(
        "config/jukebox",
        "it did not run to its end (a script error, or a cut or precompiled file)");
    struct Case {
        const char* text;  // null: no configuration at all
        std::string said;
    } const cases[] = {
        {"", ""},
        {"fe_music = 3", ""},
        {"fe_music = { tracks = 'x' }", ""},
        {"error('x')", stopped},
        {"fe_music = { tracks = { 't1' ", stopped},
        {nullptr, LoadFailureLog::line("config/jukebox", "missing")},
    };
    for (const Case& c : cases) {
        // Names each case in failure messages, since a null text cannot be printed.
        const std::string name = c.text != nullptr ? c.text : "(missing)";
        if (c.text != nullptr) {
            addScript("config/jukebox", c.text);
        } else {
            // Removing the compiled file makes the configuration missing.
            files.remove("scripts/config/jukebox.luac");
        }
        LoadFailureLog log;
        // Each case loads twice with one log, and the expected text holds each line once, so a
        // repeated load reports nothing more.
        for (int load = 0; load < 2; ++load) {
            jukebox.clearPlaylist();
            const size_t made = audio.music.size();
            jukebox.start();
            jukebox.playNextTrack(true);
            EXPECT_FALSE(jukebox.currentTrack.isValid()) << name;
            // No track is chosen, and no music object is made, for any of these configurations.
            EXPECT_EQ(audio.music.size(), made) << name;
        }
        EXPECT_EQ(log.take(), c.said) << name;
    }
}

TEST_F(JukeboxTest, LevelMusicByGalaxyAndFadesInUnscaledTime) {
    const gaSoundTable* table = gaSoundTable::instance();
    EXPECT_STREQ(table->getLevelMusic(-1).getString(), "music/ingame/1_helios");
    EXPECT_STREQ(table->getLevelMusic(0).getString(), "music/ingame/1_helios");
    EXPECT_STREQ(table->getLevelMusic(3).getString(), "music/ingame/4_cerberus");
    // Index 4 falls back to the same track as -1 and 0.
    EXPECT_STREQ(table->getLevelMusic(4).getString(), "music/ingame/1_helios");

    addScript("config/jukebox", "fe_music = { tracks = { 't1' } }");
    jukebox.start();
    jukebox.playNextTrack(true);
    gaMusicFader& fader = jukebox.fader;
    fader.setVolume(0.5f);
    fader.fadeTo(0.5f, 1.0f);
    // Fading to the volume it already has sets no duration.
    EXPECT_EQ(fader.duration, 0.0f);
    // Time scale 0: the fade runs on, the level request's delay waits.
    gaGame::stepTime = 0.25f;
    gaGame::scaledStepTime = 0.0f;
    fader.fadeTo(1.0f, 1.0f);
    jukebox.update();
    // With stepTime 0.25 and no scaled time, the fade from 0.5 to 1.0 over 1 s still moves a
    // quarter: 0.5 + 0.5 × 0.25 = 0.625.
    EXPECT_FLOAT_EQ(audio.music.back()->channelVolumes[0].load(), 0.625f);
    jukebox.setLevelTrack(table->getLevelMusic(1));
    jukebox.requestLevelTrack();
    jukebox.update();
    EXPECT_FLOAT_EQ(audio.music.back()->channelVolumes[0].load(), 0.0f);
    // After the request the playlist track's volume reads 0 and the delay holds 0.25. The level
    // track has not started, since no scaled time passed.
    EXPECT_FLOAT_EQ(jukebox.delay, 0.25f);
    EXPECT_EQ(current(), "music/t1");
}

TEST_F(JukeboxTest, CategoryVolumesFollowTheSettings) {
    EXPECT_FLOAT_EQ(distanceAttenuation(5.0f), 1.0f);
    // Attenuation is 1 up to 5 and 0.2 from 30 on. At 17.5, halfway between, it is 1 − 0.8 × 0.5 =
    // 0.6.
    EXPECT_FLOAT_EQ(distanceAttenuation(17.5f), 0.6f);
    EXPECT_FLOAT_EQ(distanceAttenuation(30.0f), 0.2f);
    EXPECT_FLOAT_EQ(distanceAttenuation(100.0f), 0.2f);
    const float half = 0.5f;
    applyVolumeSettings(&half);
    // With a setting of 0.5, categories 64, 32 and 0x10000 get 0.3, 0.6 and 1.0 times the setting.
    EXPECT_FLOAT_EQ(audio.volumes[64], 0.15f);
    EXPECT_FLOAT_EQ(audio.volumes[32], 0.3f);
    EXPECT_FLOAT_EQ(audio.volumes[0x10000], 0.5f);
    gaSaveGameChunkSettings& settings = gaSaveGameManager::instance()->getSettings();
    settings.musicVolume = 1.0f;
    settings.effectsVolume = 0.0f;
    fadeVolumesToSettings(1.0f);
    // With music at 1.0 and effects at 0.0, category 128 fades to 0.24, 256 to 1.0 and 512 to 0.0.
    // Category 16 gets no fade at all.
    EXPECT_FLOAT_EQ(audio.fades[128], 0.24f);
    EXPECT_FLOAT_EQ(audio.fades[256], 1.0f);
    EXPECT_FLOAT_EQ(audio.fades[512], 0.0f);
    EXPECT_EQ(audio.fades.count(16), 0u);
    // Restores the shared settings so later tests start from the defaults.
    settings.reset();
}

TEST_F(JukeboxTest, LevelSoundChannelsFadeInScaledTime) {
    gaLevelSounds sounds;
    sounds.setup();
    const elAudio& thrust = *sounds.channel(gaLevelSounds::kThrust).sound;
    EXPECT_TRUE(thrust.looping);
    EXPECT_STREQ(thrust.name.getString(), "sfx/player/thrustloop");
    // A zero fade time sets the channel to full volume at once.
    sounds.setChannel(gaLevelSounds::kThrust, true, 0.0f);
    EXPECT_FLOAT_EQ(thrust.channelVolumes[0], 1.0f);
    sounds.setChannel(gaLevelSounds::kThrust, false, 1.0f);
    gaGame::scaledStepTime = 0.0f;
    sounds.update();
    // Unlike the music fader, level channels use scaled time, so no scaled time means no change.
    EXPECT_FLOAT_EQ(thrust.channelVolumes[0], 1.0f);
    gaGame::scaledStepTime = 0.5f;
    sounds.update();
    // Each update with 0.5 s of scaled time takes half of the 1 s fade off: 1.0, then 0.5, then
    // 0.0.
    EXPECT_FLOAT_EQ(thrust.channelVolumes[0], 0.5f);
    sounds.update();
    EXPECT_FLOAT_EQ(thrust.channelVolumes[0], 0.0f);
    auto* fake = static_cast<FakeSound*>(sounds.channel(gaLevelSounds::kThrust).sound.get());
    // Once a channel reaches 0 its sound is stopped.
    EXPECT_FALSE(fake->playing);
    // A volume above 0 on a stopped sound starts it again at the next update.
    fake->channelVolumes[0] = 0.4f;
    sounds.update();
    EXPECT_TRUE(fake->playing);
}
