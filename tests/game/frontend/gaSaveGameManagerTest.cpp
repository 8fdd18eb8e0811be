/*
 * Tests gaSaveGameManager's single save file, which holds three chunks (settings, progression,
 * stats) at fixed offsets. Each chunk is packed through gaBitStream and followed by a 32-bit check
 * value, and each chunk's dirty flag decides whether a save rewrites its area. SaveGame works
 * through a SaveFolder and its device; SaveGameInMemory points elSaveDevice at a MemorySaveDevice
 * for tests that rebuild the file many times; ScriptedSaveDevice wraps either to count, fail or
 * kill writes. fillAll sets one set of values, expectFilled checks how they read back from a file,
 * and expectUntouched checks marks that only the in-memory copy keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/frontend/gaBitStream.h"
#include "game/frontend/gaSaveGameManager.h"
#include "tests/game/frontend/saveFixture.h"
#include "tests/support/memorySaveDevice.h"

namespace {

// Exact size a file must have to load; the wrong-size test tries 2847 and 2849, one byte either
// side. 2848 is 89 times 32, as are both later area offsets.
constexpr int32_t kFileSize = 2848;
// Written into the hostile-values image to check how each field handles NaN and infinity.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Start of one chunk's area in the file and the number of data bits before its check value.
// Settings: 1 bool + 3 index bits + 3 floats + 9 bools = 109. Progression: 288 slots of two floats
// + 6 bools + one uint32 = 18470. Stats: 9 floats + 20 uint32 + 2 bools = 930.
struct Area {
    int32_t offset;
    uint32_t dataBits;
};
// Settings, Progression, Stats.
constexpr Area kAreas[] = {{0, 109}, {352, 18470}, {2688, 930}};

// Lowercase two-digit hex per byte, high nibble first, so byte runs can be compared with literal
// strings.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Compares the bit patterns, so -0.0f and 0.0f count as different and the denormal 1e-40f must
// come back exactly; == would treat the zeros as equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The check value stored after an area's data bits.
uint32_t storedCheck(const std::string& file, const Area& area) {
    // Copies from the area's start to the end of the file, so the stream's bounds cover at least
    // the whole area.
    std::vector<uint8_t> bytes(file.begin() + area.offset, file.end());
    gaBitStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Skips the data bits in pieces of at most 32; for settings that is 32+32+32+13 = 109, so the
    // next 32 bits read are the check value.
    for (uint32_t left = area.dataBits; left > 0;) {
        const uint32_t n = left < 32 ? left : 32;
        stream.readBits(n);
        left -= n;
    }
    return stream.readUInt32();
}

// Every field away from its default, many at the limits of what the file holds.
void fillAll(gaSaveGameManager& manager) {
    gaSaveGameChunkSettings& settings = manager.getSettings();
    settings.reservedFlag = false;
    // The index is stored in 3 bits, so 6 fits; -1 is tested at the end of the round-trip test.
    settings.reservedIndex = 6;
    settings.musicVolume = 0.0f;
    settings.effectsVolume = 0.25f;
    settings.reservedValue = -0.0f;
    settings.onlineEnabled = false;
    settings.facebookEnabled = true;
    settings.dataWasDeleted = true;
    settings.invertThrust = true;

    gaSaveGameChunkProgression& progression = manager.getProgression();
    for (int32_t i = 0; i < gaSaveGameChunkProgression::kLevelSlots; ++i) {
        // Gives each slot a distinct result and score, so a shifted or swapped slot shows up in
        // expectFilled's loop.
        progression.bestResult[i] = 0.5f * static_cast<float>(i);
        progression.bestScore[i] = 7u * static_cast<uint32_t>(i);
    }
    // Slot 1 gets a denormal and slot 287 a value near the largest finite float, to test both ends
    // of the float range.
    progression.bestResult[1] = 1e-40f;
    progression.bestResult[287] = 3.4e38f;
    progression.bestScore[1] = 1;
    // 2^24 is the largest value from which every smaller integer has an exact float, so it
    // survives unchanged.
    progression.bestScore[2] = 1u << 24;
    progression.bestScore[3] = (1u << 24) + 1;  // comes back as 2^24
    progression.bestScore[4] = 0xFFFFFFFFu;     // the nearest float is 2^32: held to the top
    const bool galaxies[] = {false, true, false, true, true, false};
    for (int g = 0; g < 6; ++g) progression.galaxyUnlocked[g] = galaxies[g];
    progression.lastUnlockedLevel = 287;

    gaSaveGameChunkStats& stats = manager.getStats();
    stats.distance = 1e-40f;
    stats.fuelUsed = 3.4e38f;
    stats.fuelRefilled = -0.0f;
    stats.shieldDamaged = 4.0f;
    stats.shieldRecharged = 5.0f;
    // 359999 seconds is 99:59:59.
    stats.timePlayed = 359999.0f;
    stats.timeInLight = 7.0f;
    stats.timeInShadow = 8.0f;
    stats.timeInOrbit = 9.0f;
    // Counters start at 0xFFFFFFFF and each next one is 0x01010101 lower, so all 15 differ; the
    // 15th, minesDetonated, ends at 0xFFFFFFFF - 14 * 0x01010101 = 0xF1F1F1F1.
    uint32_t value = 0xFFFFFFFFu;
    for (uint32_t* counter :
         {&stats.launches, &stats.plasmaCollected, &stats.plasmaDelivered, &stats.sunsSaved,
          &stats.sunsLost, &stats.flares, &stats.novas, &stats.superNovas, &stats.sunsExpired,
          &stats.slingShots, &stats.solarSurfs, &stats.longestSurfChain, &stats.shipsDestroyed,
          &stats.meteorsDestroyed, &stats.minesDetonated}) {
        *counter = value;
        value -= 0x01010101u;
    }
    for (int g = 0; g < 4; ++g) stats.galaxyAttempts[g] = 100u + static_cast<uint32_t>(g);
    // Bit 40 is outside the 32 stored bits; bits 31 and 0 are the kept ends.
    stats.achievementsAwarded = (uint64_t{1} << 40) | (uint64_t{1} << 31) | 1u;
    stats.lowFuelTutorialShown = true;
    stats.lowShieldTutorialShown = true;
}

// What fillAll's values read back as.
void expectFilled(gaSaveGameManager& manager) {
    // Spot-checks the fields that show the limits. ASSERT in the loops ends this helper at the
    // first bad slot instead of reporting up to 282 failures.
    const gaSaveGameChunkSettings& settings = manager.getSettings();
    EXPECT_FALSE(settings.reservedFlag);
    EXPECT_EQ(settings.reservedIndex, 6);
    EXPECT_EQ(settings.musicVolume, 0.0f);
    EXPECT_EQ(settings.effectsVolume, 0.25f);
    EXPECT_TRUE(sameBits(settings.reservedValue, -0.0f));
    EXPECT_FALSE(settings.onlineEnabled);
    EXPECT_TRUE(settings.facebookEnabled);
    EXPECT_TRUE(settings.dataWasDeleted);
    EXPECT_TRUE(settings.invertThrust);

    const gaSaveGameChunkProgression& progression = manager.getProgression();
    // Slots 0 to 4 and 287 hold the special values set after fillAll's loop, so they are checked
    // on their own.
    for (int32_t i = 5; i < 287; ++i) {
        ASSERT_EQ(progression.bestResult[i], 0.5f * static_cast<float>(i)) << i;
        ASSERT_EQ(progression.bestScore[i], 7u * static_cast<uint32_t>(i)) << i;
    }
    EXPECT_TRUE(sameBits(progression.bestResult[1], 1e-40f));
    EXPECT_EQ(progression.bestResult[287], 3.4e38f);
    // Slot 0 is 7 * 0 = 0, slot 3 loses its +1 and slot 4 is held at 0xFFFFFFFF.
    const uint32_t scores[] = {0, 1, 1u << 24, 1u << 24, 0xFFFFFFFFu};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(progression.bestScore[i], scores[i]) << i;
    const bool galaxies[] = {false, true, false, true, true, false};
    for (int g = 0; g < 6; ++g) EXPECT_EQ(progression.galaxyUnlocked[g], galaxies[g]) << g;
    EXPECT_EQ(progression.lastUnlockedLevel, 287);

    const gaSaveGameChunkStats& stats = manager.getStats();
    EXPECT_TRUE(sameBits(stats.distance, 1e-40f));
    EXPECT_EQ(stats.fuelUsed, 3.4e38f);
    EXPECT_TRUE(sameBits(stats.fuelRefilled, -0.0f));
    EXPECT_EQ(stats.timePlayed, 359999.0f);
    EXPECT_EQ(stats.timeInOrbit, 9.0f);
    EXPECT_EQ(stats.launches, 0xFFFFFFFFu);
    EXPECT_EQ(stats.minesDetonated, 0xFFFFFFFFu - 14 * 0x01010101u);
    EXPECT_EQ(stats.galaxyAttempts[3], 103u);
    EXPECT_EQ(stats.achievementsAwarded, (uint64_t{1} << 31) | 1u) << "only 32 bits are kept";
    EXPECT_TRUE(stats.lowFuelTutorialShown);
    EXPECT_TRUE(stats.lowShieldTutorialShown);
}

// fillAll's values as they are in memory.
void expectUntouched(gaSaveGameManager& manager) {
    EXPECT_TRUE(manager.getSettings().invertThrust);
    EXPECT_EQ(manager.getProgression().bestResult[100], 50.0f);
    EXPECT_EQ(manager.getProgression().bestScore[3], (1u << 24) + 1);
    EXPECT_EQ(manager.getStats().achievementsAwarded >> 40, 1u);
}

bool anyDirty(gaSaveGameManager& manager) {
    return manager.getSettings().dirty || manager.getProgression().dirty ||
           manager.getStats().dirty;
}

class SaveGame : public testing::Test {
protected:
    SaveFolder folder;
    gaSaveGameManager manager;
};

// Over files in memory, for the tests that load a file many times.
class SaveGameInMemory : public testing::Test {
protected:
    // Each manager in these tests reads and writes through elSaveDevice's current device, so it
    // must be set before any load or save; TearDown clears it so no pointer to the destroyed
    // memory member remains.
    void SetUp() override { elSaveDevice::setCurrent(&memory); }
    void TearDown() override { elSaveDevice::setCurrent(nullptr); }
    // The image of a file holding fillAll's values.
    std::string filledImage() {
        memory.create(gaSaveGameManager::kSaveFileName, kFileSize);
        gaSaveGameManager writer;
        fillAll(writer);
        EXPECT_TRUE(writer.save());
        return memory.files[gaSaveGameManager::kSaveFileName];
    }

    MemorySaveDevice memory;
};

}  // namespace

TEST_F(SaveGame, OneFileWithThreeAlignedAreas) {
    ASSERT_EQ(manager.getFileCount(), 1);
    EXPECT_STREQ(manager.getFile(0).name, "save.bin");
    EXPECT_EQ(manager.getFile(0).totalSize, kFileSize);
    for (int chunk = 0; chunk < 3; ++chunk) {
        EXPECT_EQ(manager.getChunkOffset(chunk), kAreas[chunk].offset) << chunk;
    }
    // A save therefore writes every chunk of a new manager.
    EXPECT_TRUE(manager.getSettings().dirty && manager.getProgression().dirty &&
                manager.getStats().dirty)
        << "a new manager holds defaults that are on no disk yet";
}

TEST_F(SaveGame, ANewFileHoldsTheDefaultsWithTheirCheckValues) {
    ASSERT_TRUE(folder.createWithDefaults(manager));
    EXPECT_FALSE(manager.needsSavingIndicator());
    const std::string file = folder.bytes();
    ASSERT_EQ(file.size(), static_cast<size_t>(kFileSize));
    // These 18 bytes are the whole settings area: 109 data bits plus 32 check bits is 141 bits,
    // rounded up to 18 bytes.
    EXPECT_EQ(hex(file.substr(0, 18)), "0f0000f8030000f80300000014c039fdf20c");
    EXPECT_EQ(storedCheck(file, kAreas[0]), 0x6797E9CEu);
    // First 16 bytes of the progression area: the result and score of the first two level slots.
    EXPECT_EQ(hex(file.substr(352, 16)), "000080bf00000000000080bf00000000");
    // Last 12 used bytes of the progression area, ending in its check value.
    EXPECT_EQ(hex(file.substr(352 + 2313 - 12, 12)), "000000010000000026bd200c");
    EXPECT_EQ(storedCheck(file, kAreas[1]), 0x3082F498u);
    EXPECT_EQ(storedCheck(file, kAreas[2]), 0x27D3FCFCu);
    // Bytes used are the data and check bits rounded up to whole bytes: 141 bits is 18 bytes,
    // 18502 bits is 2313, and 962 bits is 121.
    EXPECT_EQ(manager.getChunkBytesUsed(0), 18);
    EXPECT_EQ(manager.getChunkBytesUsed(1), 2313);
    EXPECT_EQ(manager.getChunkBytesUsed(2), 121);
    // Nothing beyond the used bytes of each area is written.
    EXPECT_GE(file.find_first_not_of('\0', 18), 352u);
    EXPECT_GE(file.find_first_not_of('\0', 352 + 2313), 2688u);
    EXPECT_EQ(file.find_first_not_of('\0', 2688 + 121), std::string::npos);

    // The last data bit reaches the check value unchanged.
    manager.getSettings().invertThrust = true;
    // Saves write only dirty chunks, so without this flag the change would not reach the file.
    manager.getSettings().dirty = true;
    ASSERT_TRUE(manager.save());
    EXPECT_EQ(storedCheck(folder.bytes(), kAreas[0]), 0x6797E9CFu);

    gaSaveGameManager reader;
    // reader reads back the defaults: index -1, level results -1, and only the first galaxy
    // unlocked.
    ASSERT_TRUE(reader.load());
    EXPECT_FALSE(anyDirty(reader));
    EXPECT_EQ(reader.getSettings().reservedIndex, -1);
    EXPECT_EQ(reader.getProgression().bestResult[100], -1.0f);
    EXPECT_TRUE(reader.getProgression().galaxyUnlocked[0]);
    EXPECT_FALSE(reader.getProgression().galaxyUnlocked[1]);
}

TEST_F(SaveGame, EveryFieldRoundTripsAtItsLimits) {
    ASSERT_TRUE(folder.createWithDefaults(manager));
    fillAll(manager);
    // fillAll leaves the flags alone, and after createWithDefaults they are clear, so all three
    // are set to force a full write.
    manager.getSettings().dirty = manager.getProgression().dirty = manager.getStats().dirty = true;
    ASSERT_TRUE(manager.save());
    EXPECT_FALSE(anyDirty(manager));

    gaSaveGameManager reader;
    ASSERT_TRUE(reader.load());
    EXPECT_FALSE(anyDirty(reader));
    expectFilled(reader);

    // The index's other end: -1 is stored as 7, and 0 stays 0.
    for (int32_t index : {-1, 0}) {
        manager.getSettings().reservedIndex = index;
        manager.getSettings().dirty = true;
        ASSERT_TRUE(manager.save());
        // The same reader loads again; each load replaces its chunks with what the file holds.
        ASSERT_TRUE(reader.load());
        EXPECT_EQ(reader.getSettings().reservedIndex, index);
    }
}

TEST_F(SaveGameInMemory, DamageToOneAreaResetsThatChunkAlone) {
    const std::string good = filledImage();
    const uint32_t dataBits[] = {kAreas[0].dataBits, kAreas[1].dataBits, kAreas[2].dataBits};
    for (int damaged = 0; damaged < 3; ++damaged) {
        // Every bit of the small areas; in the large one its first level, a stride through the
        // rest and its last data bits; always the 32 bits of the check value.
        std::vector<uint32_t> bits;
        // Data bits plus the 32 check bits. A flip anywhere in this range must be caught by that
        // area's check.
        const uint32_t covered = dataBits[damaged] + 32;
        for (uint32_t bit = 0; bit < covered; ++bit) {
            // In progression the first 64 bits are the first slot's two floats and the last 70
            // bits reach from the final data bits into the check; other areas test every bit.
            if (damaged != 1 || bit < 64 || bit % 61 == 0 || bit + 70 >= covered)
                bits.push_back(bit);
        }
        for (uint32_t bit : bits) {
            std::string image = good;
            // Flips bit bit % 8 of byte bit / 8 in the area; the image is rebuilt from good for
            // every flip, so only one bit differs.
            image[kAreas[damaged].offset + bit / 8] ^= static_cast<char>(1 << (bit % 8));
            memory.files[gaSaveGameManager::kSaveFileName] = image;
            gaSaveGameManager reader;
            ASSERT_TRUE(reader.load()) << "a damaged chunk does not fail the load";
            const bool dirty[] = {reader.getSettings().dirty, reader.getProgression().dirty,
                                  reader.getStats().dirty};
            for (int chunk = 0; chunk < 3; ++chunk) {
                // Exactly the damaged chunk is both dirty and reported as failing its check; its
                // dirty flag makes the next save rewrite it.
                ASSERT_EQ(dirty[chunk], chunk == damaged)
                    << "area " << damaged << " bit " << bit << ": chunk " << chunk;
                ASSERT_EQ(reader.getLoadReport().checkFailed[chunk], chunk == damaged);
            }
            // The damaged chunk holds its defaults, the others what was saved.
            ASSERT_EQ(reader.getSettings().invertThrust, damaged != 0);
            ASSERT_EQ(reader.getProgression().bestScore[9], damaged == 1 ? 0u : 63u);
            ASSERT_EQ(reader.getProgression().galaxyUnlocked[0], damaged == 1);
            ASSERT_EQ(reader.getStats().galaxyAttempts[2], damaged == 2 ? 0u : 102u);
        }
        // The spare bits of the last used byte are outside the check value.
        for (uint32_t bit = covered; bit % 8 != 0; ++bit) {
            std::string image = good;
            image[kAreas[damaged].offset + bit / 8] ^= static_cast<char>(1 << (bit % 8));
            memory.files[gaSaveGameManager::kSaveFileName] = image;
            gaSaveGameManager reader;
            ASSERT_TRUE(reader.load());
            EXPECT_FALSE(anyDirty(reader)) << "area " << damaged << " spare bit " << bit;
        }
    }
}

TEST_F(SaveGame, AFileOfAnotherSizeFailsTheLoadAndIsNotWrittenInto) {
    ASSERT_TRUE(folder.createWithDefaults(manager));
    const std::string good = folder.bytes();
    fillAll(manager);
    // Flags are mixed so the test can see that a failed load changes none of them: settings is
    // clear from createWithDefaults, progression set, stats clear.
    manager.getProgression().dirty = true;
    manager.getStats().dirty = false;
    for (size_t size : {size_t{0}, size_t{100}, size_t{2847}, size_t{2849}}) {
        std::string wrong = good;
        // Cuts the file short, or pads it with zero bytes.
        wrong.resize(size, '\0');
        folder.setBytes(wrong);
        EXPECT_FALSE(manager.load()) << size;
        EXPECT_EQ(manager.getLoadReport().fault, gaSaveGameManager::LoadFault::wrongSize);
        EXPECT_EQ(manager.getLoadReport().size, static_cast<int32_t>(size));
        // The chunks are as they were: values and flags.
        expectUntouched(manager);
        EXPECT_FALSE(manager.getSettings().dirty);
        EXPECT_TRUE(manager.getProgression().dirty);
        EXPECT_FALSE(manager.getStats().dirty);

        // A save into a file of the wrong size fails, leaves its bytes unchanged, and keeps the
        // chunk dirty.
        EXPECT_FALSE(manager.save()) << size;
        EXPECT_EQ(folder.bytes(), wrong) << size;
        EXPECT_TRUE(manager.getProgression().dirty);
    }
    folder.device.remove(gaSaveGameManager::kSaveFileName);
    EXPECT_FALSE(manager.load()) << "missing";
    EXPECT_EQ(manager.getLoadReport().fault, gaSaveGameManager::LoadFault::unopened);
    // The file is created only by SaveFolder::createWithDefaults.
    EXPECT_FALSE(manager.save()) << "a save never makes the file";
    expectUntouched(manager);

    // The save game screen then makes the file anew, holding the defaults.
    gaSaveGameManager fresh;
    ASSERT_TRUE(folder.createWithDefaults(fresh));
    // A fresh manager's defaults produce exactly the bytes of the first file.
    EXPECT_EQ(folder.bytes(), good);
    ASSERT_TRUE(fresh.load());
    EXPECT_FALSE(anyDirty(fresh));
}

TEST_F(SaveGame, AKillDuringTheWriteLeavesTheOldFileWhole) {
    ASSERT_TRUE(folder.createWithDefaults(manager));
    const std::string old = folder.bytes();
    fillAll(manager);
    manager.getSettings().dirty = manager.getProgression().dirty = manager.getStats().dirty = true;
    ScriptedSaveDevice killing(folder.device);
    elSaveDevice::setCurrent(&killing);
    for (int write = 0; write < 3; ++write) {
        killing.killWrite = write;
        // EXPECT_EXIT runs save in a child process killed by SIGKILL at the given write; the check
        // that follows runs in the parent, whose file must still be the old one.
        EXPECT_EXIT(manager.save(), testing::KilledBySignal(SIGKILL), "") << write;
        EXPECT_EQ(folder.bytes(), old) << "killed in write " << write;
    }
    elSaveDevice::setCurrent(&folder.device);
    // The parent's manager never saved, so a reader still sees the defaults, including -1 for a
    // level result.
    gaSaveGameManager reader;
    ASSERT_TRUE(reader.load());
    EXPECT_FALSE(anyDirty(reader));
    EXPECT_EQ(reader.getProgression().bestResult[10], -1.0f);

    // What the killed writes left beside the file does not stop the next save.
    ASSERT_TRUE(manager.save());
    ASSERT_TRUE(reader.load());
    expectFilled(reader);
}

TEST_F(SaveGameInMemory, AFailedWriteOrCloseKeepsEveryChunkDirtyForTheNextSave) {
    memory.create(gaSaveGameManager::kSaveFileName, kFileSize);
    gaSaveGameManager manager;
    fillAll(manager);
    ScriptedSaveDevice device(memory);
    elSaveDevice::setCurrent(&device);
    struct Case {
        int failWrite;
        bool failClose;
    };
    // failWrite picks which write of the save fails; -1 fails none. writes is reset so the count
    // starts again for each save.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{-1, true}}) {
        device.failWrite = c.failWrite;
        device.failClose = c.failClose;
        device.writes = 0;
        EXPECT_FALSE(manager.save());
        // Even when earlier chunks were written before the failure, every chunk stays dirty, so
        // the next save rewrites all of them.
        EXPECT_TRUE(manager.getSettings().dirty && manager.getProgression().dirty &&
                    manager.getStats().dirty)
            << c.failWrite << " " << c.failClose;
        EXPECT_TRUE(manager.needsSavingIndicator());
    }
    device.failWrite = -1;
    device.failClose = false;
    ASSERT_TRUE(manager.save());
    EXPECT_FALSE(anyDirty(manager));
    gaSaveGameManager reader;
    ASSERT_TRUE(reader.load());
    expectFilled(reader);
}

TEST_F(SaveGameInMemory, OnlyDirtyChunksAreWrittenAndOnlyTheirUsedBytes) {
    memory.create(gaSaveGameManager::kSaveFileName, kFileSize);
    gaSaveGameManager manager;
    ASSERT_TRUE(manager.save());
    // Bytes no save writes: they must survive the saves below.
    std::string& file = memory.files[gaSaveGameManager::kSaveFileName];
    // 18 and 2665 are the first bytes after the used bytes of settings and progression, 351 and
    // 2687 the last before progression and stats, and 2847 the file's last byte.
    for (size_t at : {size_t{18}, size_t{351}, size_t{352 + 2313}, size_t{2687}, size_t{2847}}) {
        file[at] = 'x';
    }
    const std::string before = file;

    ScriptedSaveDevice device(memory);
    elSaveDevice::setCurrent(&device);
    ASSERT_TRUE(manager.load());
    EXPECT_FALSE(manager.needsSavingIndicator());
    EXPECT_TRUE(manager.save());
    // opens counts opens through device; the save with nothing dirty did not open the file.
    EXPECT_EQ(device.opens, 1) << "the load opened the file; the save with nothing dirty did not";

    // Only stats is dirty, so only the stats area is written, once.
    manager.getStats().sunsSaved = 3;
    manager.getStats().dirty = true;
    EXPECT_TRUE(manager.needsSavingIndicator());
    ASSERT_TRUE(manager.save());
    EXPECT_EQ(device.writes, 1);
    // Every byte outside stats' 121 used bytes, including the x marks, matches the earlier copy.
    for (size_t i = 0; i < before.size(); ++i) {
        if (i >= 2688 && i < 2688 + 121) continue;
        ASSERT_EQ(file[i], before[i]) << i;
    }
    EXPECT_NE(file.compare(2688, 121, before, 2688, 121), 0);
}

TEST_F(SaveGameInMemory, HostileValuesUnderAValidCheckAreMadeSafe) {
    std::string image(kFileSize, '\0');
    // Builds one area by hand: fields writes the raw bits, the stream's own check is appended, and
    // only the used bytes are copied. 2336 bytes is more than progression's 2313, so each area
    // fits. The checks match, so only the field values are hostile.
    auto writeArea = [&image](int area, auto fields) {
        std::vector<uint8_t> bytes(2336, 0);
        gaBitStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        fields(stream);
        stream.writeUInt32(stream.check());
        std::copy(bytes.begin(), bytes.begin() + stream.bytesUsed(),
                  image.begin() + kAreas[area].offset);
    };
    writeArea(0, [](gaBitStream& s) {
        s.writeBool(true);
        // The index's 3 bits all set, which reads back as -1.
        s.writeBits(7, 3);
        s.writeFloat(kNaN);  // music
        s.writeFloat(7.0f);  // effects
        s.writeFloat(kNaN);  // kept as it is
        for (int i = 0; i < 9; ++i) s.writeBool(false);
    });
    // Six score cases: negative, NaN, above range, 2^32, a fraction and infinity. Expected reads:
    // 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF.
    const float scores[] = {-5.0f, kNaN, 1e20f, 4294967296.0f, 0.75f, kInfinity};
    writeArea(1, [&scores](gaBitStream& s) {
        for (int i = 0; i < 288; ++i) {
            // Slot 0's result is NaN, which reads back as -1; slot 1's is -infinity, which is
            // kept.
            s.writeFloat(i == 0 ? kNaN : (i == 1 ? -kInfinity : 2.0f));
            s.writeFloat(i < 6 ? scores[i] : 1.0f);
        }
        for (int g = 0; g < 6; ++g) s.writeBool(true);
        s.writeUInt32(0x7FFFFFFF);
    });
    writeArea(2, [](gaBitStream& s) {
        // Infinite distance and NaN fuel used both read back as 0; the other seven floats are -1
        // and fuelRefilled keeps it.
        s.writeFloat(kInfinity);
        s.writeFloat(kNaN);
        for (int i = 2; i < 9; ++i) s.writeFloat(-1.0f);
        // 15 counters, 4 galaxy attempts and achievementsAwarded, each a full 32 bits.
        for (int i = 0; i < 20; ++i) s.writeUInt32(0xFFFFFFFFu);
        s.writeBool(true);
        s.writeBool(true);
    });
    memory.files[gaSaveGameManager::kSaveFileName] = image;

    gaSaveGameManager reader;
    ASSERT_TRUE(reader.load());
    EXPECT_FALSE(anyDirty(reader)) << "the check values match";
    // NaN music and 7.0 effects both read back as 1.0.
    EXPECT_EQ(reader.getSettings().musicVolume, 1.0f);
    EXPECT_EQ(reader.getSettings().effectsVolume, 1.0f);
    EXPECT_TRUE(std::isnan(reader.getSettings().reservedValue));
    const gaSaveGameChunkProgression& progression = reader.getProgression();
    EXPECT_EQ(progression.bestResult[0], -1.0f) << "never completed, so a result can be stored";
    EXPECT_EQ(progression.bestResult[1], -kInfinity);
    const uint32_t expected[] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(progression.bestScore[i], expected[i]) << i;
    EXPECT_EQ(progression.lastUnlockedLevel, 0x7FFFFFFF) << "kept; checked where it is used";
    EXPECT_EQ(reader.getStats().distance, 0.0f);
    EXPECT_EQ(reader.getStats().fuelUsed, 0.0f);
    EXPECT_EQ(reader.getStats().fuelRefilled, -1.0f);
    EXPECT_EQ(reader.getStats().achievementsAwarded, 0xFFFFFFFFu);
}

TEST_F(SaveGameInMemory, ResetDeleteAndTheSavingIndicator) {
    memory.create(gaSaveGameManager::kSaveFileName, kFileSize);
    gaSaveGameManager manager;
    ASSERT_TRUE(manager.save());
    // dirty runs through all 8 mixes of the three flags; the indicator is on whenever any flag is
    // set.
    for (int dirty = 0; dirty < 8; ++dirty) {
        manager.getSettings().dirty = dirty & 1;
        manager.getProgression().dirty = dirty & 2;
        manager.getStats().dirty = dirty & 4;
        EXPECT_EQ(manager.needsSavingIndicator(), dirty != 0) << dirty;
    }
    fillAll(manager);
    // resetAll puts defaults into every chunk and marks each dirty, so the next save writes them
    // out.
    manager.resetAll();
    EXPECT_TRUE(manager.getSettings().dirty && manager.getProgression().dirty &&
                manager.getStats().dirty);
    EXPECT_EQ(manager.getSettings().musicVolume, 1.0f);
    EXPECT_EQ(manager.getProgression().bestScore[4], 0u);
    EXPECT_EQ(manager.getStats().achievementsAwarded, 0u);

    EXPECT_TRUE(manager.deleteFiles());
    EXPECT_FALSE(memory.exists(gaSaveGameManager::kSaveFileName));
    // deleteFiles also succeeds when the file is already gone.
    EXPECT_TRUE(manager.deleteFiles()) << "also when there is nothing to delete";
}

TEST(SaveGameStats, AttemptsAreCountedForTheFirstFourGalaxiesOnly) {
    gaSaveGameChunkStats stats;
    stats.dirty = false;
    // Galaxies outside 0 to 3 are ignored, and the dirty flag stays clear.
    for (int32_t galaxy : {-1, 4, 5}) stats.addGalaxyAttempt(galaxy);
    EXPECT_FALSE(stats.dirty);
    stats.addGalaxyAttempt(3);
    stats.addGalaxyAttempt(3);
    stats.addGalaxyAttempt(0);
    EXPECT_TRUE(stats.dirty);
    EXPECT_EQ(stats.galaxyAttempts[0], 1u);
    EXPECT_EQ(stats.galaxyAttempts[3], 2u);
}

// A counter stops at its largest value, whatever is added to it.
TEST(SaveGameStats, CountersStopAtTheirLargestValue) {
    struct Case {
        uint32_t start, amount, expected;
    } const cases[] = {
        {0, 1, 1},
        {7, 5, 12},
        {UINT32_MAX - 1, 1, UINT32_MAX},
        {UINT32_MAX, 1, UINT32_MAX},
        {UINT32_MAX - 2, 5, UINT32_MAX},
        {10, UINT32_MAX, UINT32_MAX},
    };
    gaSaveGameChunkStats stats;
    for (const Case& c : cases) {
        stats.plasmaDelivered = c.start;
        stats.dirty = false;
        stats.count(&gaSaveGameChunkStats::plasmaDelivered, c.amount);
        EXPECT_EQ(stats.plasmaDelivered, c.expected) << c.start << " + " << c.amount;
        EXPECT_TRUE(stats.dirty);
    }
    // addGalaxyAttempt stops at the maximum in the same way.
    stats.galaxyAttempts[1] = UINT32_MAX;
    stats.addGalaxyAttempt(1);
    EXPECT_EQ(stats.galaxyAttempts[1], UINT32_MAX);
}

TEST(SaveGameSettings, CopyToGivesEveryValueAndFlagsTheCopyDirty) {
    gaSaveGameChunkSettings source;
    source.reservedIndex = 3;
    source.musicVolume = 0.3f;
    source.reservedValue = 9.0f;
    source.invertThrust = true;
    gaSaveGameChunkSettings copy;
    copy.dirty = false;
    // copyTo marks the destination dirty, so a copied settings chunk is saved.
    source.copyTo(copy);
    EXPECT_TRUE(copy.dirty);
    EXPECT_EQ(copy.reservedIndex, 3);
    EXPECT_EQ(copy.musicVolume, 0.3f);
    EXPECT_EQ(copy.reservedValue, 9.0f);
    EXPECT_TRUE(copy.invertThrust);
}
