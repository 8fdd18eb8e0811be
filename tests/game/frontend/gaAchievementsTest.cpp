/*
 * Tests gaAchievements on the fixture campaign. The covered cases are the award order of met
 * conditions, which current levels let events be recorded, the perfect playlist, galaxy and
 * campaign conditions, the texts with playlist and galaxy names, and taking awards from an online
 * game service. Each test starts from a loaded campaign with level 2 current and the stats marked
 * clean, so a dirty flag seen later comes only from the test's own calls. Achievement ids run from
 * 0 to 31 and map to bits of the awarded mask.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/tools/elGameService.h"
#include "engine/tools/wsNetwork.h"
#include "game/frontend/gaAchievements.h"
#include "tests/game/frontend/campaignFixture.h"
#include "tests/support/memorySaveDevice.h"

namespace {

class Achievements : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        // Stops the test right here if the fixture campaign script fails to load.
        ASSERT_TRUE(load());
        campaign.applySaveData();
        current.levelIndex = 2;  // a time level of the first galaxy
        // Cleared so that later checks of the dirty flag reflect only the test's own calls.
        save.getStats().dirty = false;
    }
    uint64_t awarded() const { return save.getStats().achievementsAwarded; }
    // Three stars on each level.
    void perfect(std::initializer_list<int32_t> levels) {
        // A best result of 0 lies under the lowest target of every fixture level, which these
        // tests count as three stars.
        for (int32_t level : levels) complete(level, 0.0f, 10);
    }
};

// An online game service that reports some achievements as achieved.
class FakeGameService : public elGameService {
public:
    std::set<std::string> achieved;
    bool notReady = false;
    // Counts queries, so a test can tell that a service that is not ready was never asked.
    int asked = 0;

    int32_t getAchievementState(const char* key, int32_t, int32_t) override {
        ++asked;
        // Answers 2 for an achieved key and 1 otherwise; only keys that answer 2 end up awarded.
        return achieved.count(key) ? 2 : 1;
    }
    bool isNotReady() override { return notReady; }
    void requestPlayerRank(elSSP<elGameServiceRequest>&, int32_t&, int32_t) override {}
    void requestScores(elSSP<elGameServiceRequest>&, elGameServiceScores&, int32_t, int32_t,
                       int32_t) override {}
    void requestFriendScores(elSSP<elGameServiceRequest>&, elGameServiceScores&, int32_t, int32_t,
                             int32_t) override {}
    void unlockAchievement(elSSP<elGameServiceRequest>&, const int32_t*, int32_t) override {}
    bool isSignedIn() override { return true; }
    void startSignIn(elSSP<elGameServiceRequest>&) override {}
    void signOut() override {}
    void showSignInPrompt() override {}
};

class OnlineNetwork : public wsNetwork {
public:
    elGameService* getGameService() override { return &service; }
    FakeGameService service;
};

}  // namespace

TEST_F(Achievements, EachMetConditionIsAwardedOnceLowestIdFirstAndStored) {
    achievements.recordEvent(5);
    achievements.recordEvent(2);
    // Event 34 falls on the same bit as event 2, so only events 2 and 5 are recorded.
    achievements.recordEvent(2 + 32);  // the same event
    EXPECT_TRUE(achievements.isEventRecorded(2));
    EXPECT_FALSE(achievements.isEventRecorded(3));

    // awardNext returns the lowest met id not yet awarded and marks the stats dirty.
    EXPECT_EQ(achievements.awardNext(), 2);
    EXPECT_TRUE(save.getStats().dirty);
    EXPECT_EQ(achievements.awardNext(), 5);
    EXPECT_EQ(achievements.awardNext(), -1);
    // Bits 2 and 5 give the mask 4 | 32 = 36.
    EXPECT_EQ(awarded(), (1u << 2) | (1u << 5));
    EXPECT_EQ(achievements.countAwarded(), 2);

    // The award survives a save and a load, and is not given again.
    MemorySaveDevice memory;
    // The save and load below go through the current save device; it is reset to null afterwards
    // so nothing keeps using this stack object.
    memory.create(gaSaveGameManager::kSaveFileName, 2848);
    elSaveDevice::setCurrent(&memory);
    ASSERT_TRUE(save.save());
    // Clearing the mask before the load shows that the awards come back from the file.
    save.getStats().achievementsAwarded = 0;
    ASSERT_TRUE(save.load());
    elSaveDevice::setCurrent(nullptr);
    EXPECT_EQ(awarded(), (1u << 2) | (1u << 5));
    EXPECT_EQ(achievements.awardNext(), -1);

    save.getStats().sunsSaved = 1;
    EXPECT_EQ(achievements.awardNext(), 0);
    // Bit 40 is set by hand, but countAwarded counts only bits 0 to 31, so the count becomes 3,
    // not 4.
    save.getStats().achievementsAwarded |= uint64_t{1} << 40;
    EXPECT_EQ(achievements.countAwarded(), 3) << "ids above 31 are not counted";
}

TEST_F(Achievements, EventsAreNotRecordedInTutorialsOrOutsideTheCampaign) {
    // Level 0 is the tutorial mission, and 11 and 5000 lie past the last level index, 10.
    for (int32_t level : {0, gaCurrentLevel::kFreePlay, 11, 5000}) {
        current.levelIndex = level;
        achievements.recordEvent(1);
        EXPECT_EQ(achievements.eventBits, 0u) << level;
    }
    current.levelIndex = 1;  // the training playlist's second level is no tutorial mission
    achievements.recordEvent(1);
    EXPECT_TRUE(achievements.isEventRecorded(1));
}

TEST_F(Achievements, OnlyTheTrainingAwardWhileAScriptedOrNoLevelIsCurrent) {
    achievements.recordEvent(3);
    save.getStats().sunsSaved = 2;
    perfect({0, 1});
    for (int32_t level : {0, gaCurrentLevel::kFreePlay, 99}) {
        current.levelIndex = level;
        EXPECT_FALSE(achievements.isConditionMet(0)) << level;
        EXPECT_FALSE(achievements.isConditionMet(3)) << level;
        EXPECT_TRUE(achievements.isConditionMet(9)) << level;
    }
    // With the tutorial current only the training award, 9, comes out; 0 and 3 wait until a time
    // level is current again.
    current.levelIndex = 0;
    EXPECT_EQ(achievements.awardNext(), 9);
    EXPECT_EQ(achievements.awardNext(), -1);
    current.levelIndex = 2;
    EXPECT_EQ(achievements.awardNext(), 0);
    EXPECT_EQ(achievements.awardNext(), 3);
}

TEST_F(Achievements, PerfectPlaylistsGalaxiesAndCampaign) {
    // Playlist conditions are 9 plus the playlist index (PlaylistA is 1, PlaylistSecretB is 5),
    // galaxy conditions 27 plus the galaxy index, and the whole campaign is 31.
    const int32_t kPlaylistA = 9 + 1, kSecretB = 9 + 5, kGalaxyA = 27, kGalaxyB = 28,
                  kEmptyGalaxy = 29, kUniverse = 31;
    perfect({0, 1, 2, 3});
    // On the damage level, with targets {20, 60, 120}, 30 misses the first target; the second
    // result, 1, beats all three.
    complete(4, 30.0f);  // two stars
    EXPECT_FALSE(achievements.isConditionMet(kPlaylistA));
    complete(4, 1.0f);
    EXPECT_TRUE(achievements.isConditionMet(kPlaylistA));
    EXPECT_FALSE(achievements.isConditionMet(kGalaxyA)) << "its secret playlist is not done";
    perfect({5, 6});
    EXPECT_TRUE(achievements.isConditionMet(kGalaxyA));
    EXPECT_FALSE(achievements.isConditionMet(kUniverse));
    EXPECT_FALSE(achievements.isConditionMet(7));
    perfect({7, 8, 9});
    // Condition 7 is met while the secret playlist P5 is still open; condition 8 also needs L10,
    // the only level of P5.
    EXPECT_TRUE(achievements.isConditionMet(7)) << "every open playlist complete";
    EXPECT_FALSE(achievements.isConditionMet(8));
    perfect({10});
    EXPECT_TRUE(achievements.isConditionMet(8));
    EXPECT_TRUE(achievements.isConditionMet(kSecretB));
    EXPECT_TRUE(achievements.isConditionMet(kGalaxyB));
    EXPECT_TRUE(achievements.isConditionMet(kUniverse));

    // Playlists and galaxies the campaign does not have, or a galaxy without levels, are
    // never perfect; nor are the ids beyond the table.
    for (int32_t id : {kEmptyGalaxy, 30, 9 + 6, 26, 32, 43, 44, 45, 46, 47, 48, -1}) {
        EXPECT_FALSE(achievements.isConditionMet(id)) << id;
    }
    std::set<int32_t> all;
    // Drains every pending award until awardNext returns -1.
    for (int32_t id = achievements.awardNext(); id >= 0; id = achievements.awardNext()) {
        all.insert(id);
    }
    EXPECT_EQ(all, (std::set<int32_t>{7, 8, 9, 10, 11, 12, 13, 14, 27, 28, 31}));
}

TEST_F(Achievements, TextsNameTheirPlaylistOrGalaxy) {
    char16_t title[256];
    char16_t info[256];
    achievements.getTitleText(0, title);
    EXPECT_EQ(text(title), u"Savior");
    // The training playlist's info uses the tutorial text instead of the per-playlist text.
    achievements.getTitleText(9, title);
    achievements.getInfoText(9, info);
    EXPECT_EQ(text(title), u"Training perfected");
    EXPECT_EQ(text(info), u"Finish the training");
    achievements.getTitleText(10, title);
    achievements.getInfoText(10, info);
    EXPECT_EQ(text(title), u"First Light perfected");
    EXPECT_EQ(text(info), u"Three stars on every level of First Light");
    achievements.getTitleText(27, title);
    EXPECT_EQ(text(title), u"Master of Helios");
    achievements.getTitleText(26, title);
    // With no playlist 17, the name filled into %s is empty.
    EXPECT_EQ(text(title), u" perfected") << "no playlist 17";
    achievements.getInfoText(46, info);
    EXPECT_EQ(text(info), u"");
    achievements.getInfoText(2, info);
    // A key with no text gives a single space, while an id past the table gives an empty string.
    EXPECT_EQ(text(info), u" ") << "a key without text";
    achievements.getTitleText(48, title);
    EXPECT_EQ(text(title), u"");
}

TEST_F(Achievements, AwardsComeFromTheOnlineServiceOnlyWhenThereIsOne) {
    achievements.syncFromOnline();
    EXPECT_EQ(awarded(), 0u);
    EXPECT_FALSE(save.getStats().dirty);

    // The created network is deleted through elNetwork::getInstance before the next step builds
    // its own.
    wsNetwork::create();
    achievements.syncFromOnline();
    EXPECT_EQ(awarded(), 0u) << "this platform's network has no game service";
    EXPECT_FALSE(save.getStats().dirty);
    delete elNetwork::getInstance();

    OnlineNetwork online;
    // KV_40 lies outside the ids 0 to 31 that are queried, so it never becomes an award.
    online.service.achieved = {"KV_3", "KV_31", "KV_40"};
    online.service.notReady = true;
    achievements.syncFromOnline();
    EXPECT_EQ(online.service.asked, 0);
    online.service.notReady = false;
    achievements.syncFromOnline();
    // One query for each id from 0 to 31.
    EXPECT_EQ(online.service.asked, 32);
    EXPECT_EQ(awarded(), (uint64_t{1} << 3) | (uint64_t{1} << 31));
    EXPECT_TRUE(save.getStats().dirty);
}
