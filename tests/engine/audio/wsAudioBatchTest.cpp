/*
 * Tests the sound-bank reader and the table that shares loaded banks. Banks are built in memory
 * with elWaveBatchWriter and read back through a callback that copies from a string, then checked
 * entry by entry. Edited copies of a good bank check that each damaged header field, table or size
 * is refused and leaves no resources behind. The fixture tests go through the audio manager:
 * handles count uses per table slot, releaseAll and purgeWaveBatches decide when a bank leaves,
 * and a bank that failed to load is kept, so its file is opened once and its failure is logged
 * once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/audio/wsAudioBatch.h"
#include "engine/audio/wsWaveBatchTable.h"
#include "tests/engine/audio/audioFixture.h"
#include "tests/support/loadFailureLog.h"
#include "tools/elWaveBatchWriter.h"

namespace {

// A read cursor over a string the caller owns; position counts the bytes already handed out.
struct Source {
    const std::string* bytes;
    size_t position = 0;
};

// Copies at most count bytes and advances the cursor, returning fewer, down to 0, once the string
// runs out; a short string is how a short read is produced.
int32_t readSource(void* source, void* buffer, uint32_t count) {
    auto* s = static_cast<Source*>(source);
    const size_t n = std::min<size_t>(count, s->bytes->size() - s->position);
    memcpy(buffer, s->bytes->data() + s->position, n);
    s->position += n;
    return static_cast<int32_t>(n);
}

// -2 means "use the string's own length", so callers can also pass 0 or a size the bytes do not
// match.
bool loads(wsAudioBatch& batch, const std::string& bytes, int64_t size = -2) {
    Source source{&bytes};
    return batch.loadFrom(readSource, &source, size == -2 ? static_cast<int64_t>(bytes.size()) : size);
}

// Overwrites four bytes at offset, least significant byte first; offset + 4 must lie within the
// string.
void putU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Two PCM entries with cues and one without, then an ADPCM entry.
elWaveBatchWriter sampleBank() {
    elWaveBatchWriter writer;
    // The cues {10, 20} and {5} are what the round-trip test reads back, and hum has none, so its
    // cueCount is 0.
    writer.addPcm16("Boom", 22050, 1, rampSamples(300), {10, 20});
    writer.addPcm8("click", 11025, 2, std::vector<uint8_t>(64, 200), {5});
    writer.addPcm16("hum", 48000, 2, rampSamples(100));
    // 2000 samples coded in 512-byte blocks, so the entry's data size is a whole number of blocks.
    writer.addAdpcm("voice", 22050, 1, rampSamples(2000), 512);
    return writer;
}

// Offsets into sampleBank's image.
struct Layout {
    // The name table follows a 28-byte header.
    size_t names = 28;
    size_t cues;
    size_t entries;
    size_t samples;
};

Layout layoutOf(const elWaveBatchWriter& writer) {
    Layout l;
    size_t nameBytes = 0;
    size_t cueCount = 0;
    for (const auto& e : writer.entries()) {
        nameBytes += e.name.size() + 1;
        cueCount += e.cues.size();
    }
    // Names are zero-terminated, each cue takes 4 bytes and each entry 36. For sampleBank the
    // names take 5 + 6 + 4 + 6 = 21 bytes, so cues start at 49; three cues put the entries at 61
    // and four entries put the samples at 205.
    l.cues = l.names + nameBytes;
    l.entries = l.cues + cueCount * 4;
    l.samples = l.entries + writer.entries().size() * 36;
    return l;
}

}  // namespace

TEST(wsAudioBatch, RoundTripKeepsEveryEntryInFileOrder) {
    const elWaveBatchWriter writer = sampleBank();
    wsAudioBatch batch(elAudioName("audio/sfx/audio.wavebatch"));
    ASSERT_TRUE(loads(batch, writer.bytes()));
    ASSERT_EQ(batch.resources().size(), 4u);
    const auto& boom = batch.resources()[0];
    // Written as "Boom", read back as "boom".
    EXPECT_STREQ(boom->name.getString(), "boom") << "names are lower-cased tokens";
    EXPECT_EQ(boom->formatCode, 0u);
    EXPECT_EQ(boom->sampleRate, 22050u);
    EXPECT_EQ(boom->channels, 1u);
    // 300 mono 16-bit samples take 600 bytes.
    EXPECT_EQ(boom->dataSize, 600u);
    ASSERT_EQ(boom->cueCount, 2u);
    EXPECT_EQ(boom->cues[1], 20u);
    int16_t third;
    // Byte offset 4 is the third 16-bit sample.
    memcpy(&third, boom->data + 4, 2);
    EXPECT_EQ(third, rampSamples(3)[2]);
    const auto& click = batch.resources()[1];
    EXPECT_EQ(click->formatCode, 1u);
    EXPECT_EQ(click->cues[0], 5u);
    EXPECT_EQ(click->data[0], 200);
    EXPECT_EQ(batch.resources()[2]->cueCount, 0u);
    const auto& voice = batch.resources()[3];
    EXPECT_EQ(voice->formatCode, 2u);
    EXPECT_EQ(voice->decodedSamples, 2000u);
    EXPECT_EQ(voice->dataSize % 512, 0u);
    // The lookup with "HUM" finds the entry written as "hum".
    EXPECT_EQ(batch.find(elAudioName("HUM")), batch.resources()[2]);
    EXPECT_FALSE(batch.find(elAudioName("missing")));
}

TEST(wsAudioBatch, WithoutCuesAndWithDuplicateNamesTheFirstIsFound) {
    elWaveBatchWriter writer;
    writer.addPcm16("twin", 44100, 1, rampSamples(10, 1));
    writer.addPcm16("twin", 44100, 1, rampSamples(10, 2));
    const std::string bytes = writer.bytes();
    wsAudioBatch batch(elAudioName("audio/audio.wavebatch"));
    ASSERT_TRUE(loads(batch, bytes));
    // 28 header bytes, two "twin" names with terminators (10), two 36-byte entries and two runs of
    // ten 16-bit samples (40): no bytes at all for cues.
    EXPECT_EQ(bytes.size(), 28u + 10 + 2 * 36 + 40) << "no cue table at all";
    EXPECT_EQ(batch.find(elAudioName("twin")), batch.resources()[0]);
}

TEST(wsAudioBatch, CorruptedBanksDoNotLoad) {
    const elWaveBatchWriter writer = sampleBank();
    const std::string good = writer.bytes();
    const Layout l = layoutOf(writer);
    const size_t entry0 = l.entries;
    // The second entry, one 36-byte record after the first.
    const size_t entry1 = l.entries + 36;
    using Edit = std::function<void(std::string&)>;
    // Header fields edited: entry count at 8, name table size at 12, cue count at 16, sample data
    // size at 24. Entry fields: name offset at 0, format at 4, rate at 8, channels at 12, cue
    // start at 16, cue count at 20, data offset at 24, data size at 28. A size of 599 splits a
    // mono 16-bit frame.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"magic", [](std::string& b) { b[0] = 'X'; }},
        {"byte order 0xFFFE", [](std::string& b) { b[4] = '\xFE'; b[5] = '\xFF'; }},
        {"version 6", [](std::string& b) { b[6] = 6; }},
        {"version 8", [](std::string& b) { b[6] = 8; }},
        {"header cut", [](std::string& b) { b.resize(20); }},
        {"names cut", [&](std::string& b) { b.resize(l.names + 3); }},
        {"cues cut", [&](std::string& b) { b.resize(l.cues + 2); }},
        {"entries cut", [&](std::string& b) { b.resize(l.entries + 40); }},
        {"samples cut", [](std::string& b) { b.resize(b.size() - 1); }},
        {"huge entry count", [](std::string& b) { putU32(b, 8, 0x10000000); }},
        {"huge name table", [](std::string& b) { putU32(b, 12, 0xFFFFFFF0); }},
        {"huge cue count", [](std::string& b) { putU32(b, 16, 0x40000000); }},
        {"huge sample data", [](std::string& b) { putU32(b, 24, 0xFFFFFFFF); }},
        {"name outside the table", [&](std::string& b) { putU32(b, entry1, 1000); }},
        {"name without terminator", [&](std::string& b) { b[l.cues - 1] = 'x'; }},
        {"format 3", [&](std::string& b) { putU32(b, entry0 + 4, 3); }},
        {"no channels", [&](std::string& b) { putU32(b, entry0 + 12, 0); }},
        {"rate 0", [&](std::string& b) { putU32(b, entry0 + 8, 0); }},
        {"cues outside the table", [&](std::string& b) { putU32(b, entry1 + 16, 3); }},
        {"cue count overflow", [&](std::string& b) { putU32(b, entry1 + 20, 0xFFFFFFFF); }},
        {"data outside the samples", [&](std::string& b) { putU32(b, entry0 + 24, 100000); }},
        {"data size overflow", [&](std::string& b) { putU32(b, entry0 + 28, 0xFFFFFF00); }},
        {"half a frame", [&](std::string& b) { putU32(b, entry0 + 28, 599); }},
    };
    // Each case edits a fresh copy of the good bank, so only one fault is present at a time.
    for (const auto& c : cases) {
        std::string bytes = good;
        c.edit(bytes);
        wsAudioBatch batch(elAudioName("audio/audio.wavebatch"));
        EXPECT_FALSE(loads(batch, bytes)) << c.what;
        EXPECT_TRUE(batch.resources().empty()) << c.what;
    }
    wsAudioBatch batch(elAudioName("audio/audio.wavebatch"));
    // A size of 0 counts as unknown, and the load is refused.
    EXPECT_FALSE(loads(batch, good, 0)) << "a file of unknown size";
    // The stated size is 10 bytes more than readSource can deliver.
    EXPECT_FALSE(loads(batch, good.substr(0, good.size() - 10), static_cast<int64_t>(good.size())))
        << "a read that comes up short";
    // The same batch, after two refused loads, still loads a good bank.
    EXPECT_TRUE(loads(batch, good)) << "the unedited bank loads";
}

class WaveBatchTableTest : public AudioFixture {};

TEST_F(WaveBatchTableTest, BanksLoadOnceAndLeaveOnlyWhenUnusedAtAPurge) {
    elWaveBatchWriter writer;
    writer.addPcm16("boom", 48000, 1, rampSamples(64));
    addBank("audio/sfx/audio.wavebatch", writer);
    wsWaveBatchTable& table = *manager->getWaveBatchTable();
    const elAudioName path("audio/sfx/audio.wavebatch");
    {
        // The bank is read at acquisition, so it is already loaded, not pending.
        wsWaveBatchHandle use = manager->acquireWaveBatch(path);
        ASSERT_TRUE(use);
        EXPECT_TRUE(use->isLoaded());
        EXPECT_FALSE(use->isPending());
        wsWaveBatchHandle second = manager->acquireWaveBatch(path);
        // Both handles count against the one slot.
        EXPECT_EQ(table.slotOf(path)->useCount, 2);
        manager->releaseAll();
        EXPECT_TRUE(table.slotOf(path)->batch) << "a used bank survives releaseAll";
    }
    // The handles leaving scope bring the count back to zero.
    EXPECT_EQ(table.slotOf(path)->useCount, 0);
    EXPECT_TRUE(table.slotOf(path)->batch) << "an unused bank stays until a purge";
    manager->purgeWaveBatches();
    EXPECT_FALSE(table.slotOf(path)->batch);
    // An empty name gives an empty handle.
    EXPECT_FALSE(manager->acquireWaveBatch(elAudioName()));
    // Two acquisitions and a purge, yet the file was opened only once.
    EXPECT_EQ(files.opens("audio/sfx/audio.wavebatch"), 1);
}

TEST_F(WaveBatchTableTest, AFailedBankIsKeptAndNotReadAgain) {
    const elAudioName path("audio/missing/audio.wavebatch");
    wsWaveBatchHandle first = manager->acquireWaveBatch(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isLoaded());
    // Releasing the handle drops its use; the failed bank stays in its slot.
    first.release();
    wsWaveBatchHandle again = manager->acquireWaveBatch(path);
    EXPECT_FALSE(again->isLoaded());
    EXPECT_EQ(files.opens("audio/missing/audio.wavebatch"), 1);
}

// A missing or damaged bank is named once with why, also when it is asked for again after a
// purge.
TEST_F(WaveBatchTableTest, AFailedBankIsNamedOnceWithWhy) {
    // The first 100 bytes of a bank, which end inside its tables.
    files.add("audio/cut/audio.wavebatch", sampleBank().bytes().substr(0, 100));
    LoadFailureLog log;
    // Two rounds with a purge after each: the log must still hold one line per path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const char* path : {"audio/missing/audio.wavebatch", "audio/cut/audio.wavebatch"})
            EXPECT_FALSE(manager->acquireWaveBatch(elAudioName(path))->isLoaded()) << path;
        manager->purgeWaveBatches();
    }
    EXPECT_EQ(log.take(), LoadFailureLog::line("audio/missing/audio.wavebatch", "missing") +
                              LoadFailureLog::line("audio/cut/audio.wavebatch",
                                                   "not a sound bank, or cut short or damaged"));
}

TEST_F(WaveBatchTableTest, PreloadKeepsNoUseAndLoadWaveBatchKeepsOne) {
    elWaveBatchWriter writer;
    writer.addPcm16("a", 48000, 1, rampSamples(8));
    addBank("audio/ui/audio.wavebatch", writer);
    addBank("audio/level/audio.wavebatch", writer);
    // A sound name's first part names the bank folder: "ui/a" loads audio/ui/audio.wavebatch
    // without taking a use.
    manager->loadSoundBatch(elAudioName("ui/a"));
    manager->loadSoundBatch(elAudioName("level/a"));
    // Loading the same wave batch twice keeps one use, not two.
    manager->loadWaveBatch(elAudioName("level"));
    manager->loadWaveBatch(elAudioName("level"));
    wsWaveBatchTable& table = *manager->getWaveBatchTable();
    const elAudioName ui("audio/ui/audio.wavebatch");
    const elAudioName level("audio/level/audio.wavebatch");
    EXPECT_EQ(table.slotOf(ui)->useCount, 0);
    EXPECT_TRUE(table.slotOf(ui)->batch->isLoaded());
    EXPECT_EQ(table.slotOf(level)->useCount, 1);
    // After unloading and releaseAll the unused ui bank is gone, while the level bank, held by its
    // use, remains.
    manager->unloadSound(elAudioName("ui/a"));
    manager->releaseAll();
    EXPECT_FALSE(table.slotOf(ui)->batch);
    EXPECT_TRUE(table.slotOf(level)->batch) << "held for the manager's life";
}
