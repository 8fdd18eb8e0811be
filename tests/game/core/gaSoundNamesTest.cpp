#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/wsAudioBatch.h"
#include "engine/audio/wsAudioManager.h"
#include "game/core/gaJukebox.h"
#include "game/core/gaSoundTable.h"
#include "tests/game/core/gameFixture.h"
#include "tests/support/dataSource.h"
#include "tools/elSoundRecipe.h"

namespace {

struct Reader {
    const std::string* bytes;
    size_t position = 0;
};

int32_t readBytes(void* from, void* buffer, uint32_t count) {
    auto* reader = static_cast<Reader*>(from);
    const size_t n = std::min<size_t>(count, reader->bytes->size() - reader->position);
    memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return static_cast<int32_t>(n);
}

bool isMusic(const char* name) { return strncmp(name, "music/", 6) == 0; }

// The music the demo data makes, as the names the game asks for ("music/..." lower-cased).
std::set<std::string> madeMusic() {
    std::vector<elMusicTrack> tracks;
    std::string error;
    EXPECT_TRUE(elReadMusicRecipes(readDataSource("audio/music.txt"), tracks, error)) << error;
    std::set<std::string> names;
    for (const elMusicTrack& track : tracks) names.insert(track.path);
    return names;
}

std::string lowered(const char* name) {
    std::string text(name);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class SoundNamesTest : public GameTest {};

// Every sound the game plays is in the bank the audio manager looks in for it, as the engine
// reads that bank; a name the banks lack would play nothing, silently.
TEST_F(SoundNamesTest, EverySoundTheGamePlaysIsInItsBank) {
    std::map<std::string, std::string> banks;
    std::string error;
    ASSERT_TRUE(elBuildSoundBanks(readDataSource("audio/sounds.txt"), banks, error)) << error;
    std::map<std::string, std::unique_ptr<wsAudioBatch>> loaded;
    for (const auto& [path, bytes] : banks) {
        auto batch = std::make_unique<wsAudioBatch>(elAudioName(path.c_str()));
        Reader reader{&bytes};
        ASSERT_TRUE(batch->loadFrom(readBytes, &reader, static_cast<int64_t>(bytes.size())))
            << path;
        loaded[path] = std::move(batch);
    }
    for (const char* name : gaSoundTable::kNames) {
        if (isMusic(name)) continue;
        const elAudioName sound(name);
        const auto bank = loaded.find(wsAudioManager::waveBatchNameOf(sound).getString());
        ASSERT_NE(bank, loaded.end())
            << name << ": no bank " << wsAudioManager::waveBatchNameOf(sound).getString();
        EXPECT_TRUE(bank->second->find(wsAudioManager::soundNameOf(sound))) << name;
    }
}

// Every music the game streams, in levels and in the front end's playlist, is made.
TEST_F(SoundNamesTest, EveryMusicTheGameStreamsIsMade) {
    addScript("config/jukebox", readDataSource("scripts/config/jukebox.luac"));
    gaPlaylist playlist;
    ASSERT_TRUE(playlist.load());
    std::vector<std::string> wanted = {playlist.introTrack.getString()};
    for (const elAudioName& track : playlist.tracks) wanted.push_back(track.getString());
    for (const char* name : gaSoundTable::kNames) {
        if (isMusic(name)) wanted.push_back(name);
    }
    ASSERT_FALSE(playlist.tracks.empty());
    const std::set<std::string> made = madeMusic();
    for (const std::string& name : wanted) EXPECT_TRUE(made.count(lowered(name.c_str()))) << name;
}

}  // namespace

// The names the game's objects play their sounds by stand for the table's entries of those
// sounds: a name that drifted from its entry would play another sound without a word.
TEST(SoundTableNames, EachNamedEntryIsTheSoundItNames) {
    const struct {
        int32_t entry;
        const char* sound;
    } cases[] = {
        {gaSoundTable::kAccept, "UI/MenuNav/Accept"},
        {gaSoundTable::kFocus, "UI/MenuNav/Focus"},
        {gaSoundTable::kExplode, "sfx/player/Explode"},
        {gaSoundTable::kShieldWarning, "sfx/player/Warning"},
        {gaSoundTable::kBurnLoop, "sfx/player/burnloop"},
        {gaSoundTable::kFlare, "sfx/sun/Flare"},
        {gaSoundTable::kColdFlare, "sfx/sun/coldFlare"},
        {gaSoundTable::kNova, "sfx/sun/nova"},
        {gaSoundTable::kSuperNova, "sfx/sun/superNova"},
        {gaSoundTable::kLevelEnd, "sfx/level/Level_end"},
        {gaSoundTable::kStationRotateStop, "sfx/Station/rotate_stop"},
        {gaSoundTable::kBlackHoleSwallow, "sfx/blackhole/blackhole_swallow"},
        {gaSoundTable::kForceFieldCollide, "sfx/forcefield/collide"},
        {gaSoundTable::kForceFieldActivate, "sfx/forcefield/activate"},
        {gaSoundTable::kForceFieldCharge, "sfx/forcefield/charge"},
        {gaSoundTable::kMineArm, "sfx/mine/mine_arm"},
        {gaSoundTable::kMineDisarm, "sfx/mine/mine_disarm"},
        {gaSoundTable::kEntityBreak, "sfx/entity/entity_break"},
        {gaSoundTable::kFirstLevelMusic, "music/ingame/1_helios"},
        {gaSoundTable::kTargetReduced, "sfx/target/target_reduced"},
    };
    for (const auto& c : cases) EXPECT_STREQ(gaSoundTable::kNames[c.entry], c.sound) << c.entry;
}
