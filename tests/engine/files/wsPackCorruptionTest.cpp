// Corrupted packs: every case must fail cleanly (a failed mount, a file that does not open or
// reads that fail), never crash, overrun or hang.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/files/packFixture.h"
#include "tests/support/watchdog.h"

namespace {

// Writes value little-endian at byte offset at; the string must already hold at + 4 bytes.
void put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Little-endian read of four bytes. Each byte passes through uint8_t first, so a char above 127
// does not sign-extend into the high bits.
uint32_t get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

void put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Two deflated files and one stored, two of them under folder a, so the index has a folder node
// and entries of both methods.
const std::vector<PackFile> kFiles = {
    {"a/one.txt", textBytes(30000, 1), elPackMethod::deflated},
    {"a/two.bin", noiseBytes(20000, 2), elPackMethod::stored},
    {"three.txt", textBytes(500, 3), elPackMethod::deflated},
};

// The index of the good pack: root, 4 nodes (a, three.txt, one.txt, two.bin), 3 entries.
constexpr size_t kNodes = 4;
// The body of vfs.bin starts with 8 bytes, then 8 bytes per node. The entries follow at 8 + 8 * 4
// = 40, each 28 bytes long.
constexpr size_t kEntriesAt = 8 + 8 * kNodes;
// Byte offset of a field inside an entry record; for example, field 20 of entry 1 is at 40 + 28 +
// 20 = 88.
constexpr size_t entryField(size_t entry, size_t field) { return kEntriesAt + 28 * entry + field; }

// either accepts a failed mount, or a mount that succeeds but leaves some file failing.
enum class Outcome { mountFails, readsFail, either };

struct Pack {
    std::string zip, header, body;
};

// Mounts the changed pack and reads every file: the mount must fail, or some file must fail
// to open or to read in full, and no read may deliver more than the file holds.
void check(const Pack& pack, Outcome expected) {
    // Each check writes its own folder and builds a fresh wsFileManager, so no case sees another
    // case's mount.
    DataFolder folder;
    writeFile(folder.path("vfs.zip"), pack.zip);
    writeFile(folder.path("vfs.dat"), pack.header);
    writeFile(folder.path("vfs.bin"), pack.body);
    wsFileManager files;
    bool mounted = files.mountPacks();
    if (expected == Outcome::mountFails) {
        EXPECT_FALSE(mounted);
    } else if (expected == Outcome::readsFail) {
        EXPECT_TRUE(mounted);
    }
    // With Outcome::either, a failed mount ends the check here; a pack that did mount must still
    // fail on some file.
    if (!mounted) return;
    int failed = 0;
    for (const PackFile& file : kFiles) {
        elSSP<elFile> opened;
        files.openFile(opened, file.path.c_str(), true);
        if (!opened->isOpen()) {
            ++failed;
            continue;
        }
        std::string bytes;
        std::string buffer(9000, '\0');
        for (;;) {
            int32_t got = opened->read(buffer.data(), static_cast<int32_t>(buffer.size()));
            // Stops on 0 or -1, so a file that fails part way through ends the loop instead of
            // spinning.
            if (got <= 0) break;
            bytes.append(buffer.data(), static_cast<size_t>(got));
        }
        // A file counts as failed when its bytes differ, or when size() disagrees with what was
        // actually read.
        if (bytes != file.bytes || opened->size() != static_cast<int32_t>(bytes.size())) ++failed;
        EXPECT_LE(bytes.size(), file.bytes.size()) << file.path;
    }
    EXPECT_GT(failed, 0);
}

class PackCorruption : public testing::Test {
protected:
    void SetUp() override {
        DataFolder folder;
        folder.writePack(0, kFiles);
        good.zip = readFile(folder.path("vfs.zip"));
        good.header = readFile(folder.path("vfs.dat"));
        good.body = readFile(folder.path("vfs.bin"));
        // Holds only if the body is the fixed layout plus the name pool, whose size is the low 16
        // bits of the header field at 12. With 3 entries that is 40 + 84 = 124 bytes before the
        // pool, which is what the offsets below rely on.
        ASSERT_EQ(good.body.size(), kEntriesAt + 28 * kFiles.size() +
                                        (static_cast<unsigned char>(good.header[12]) |
                                         static_cast<unsigned char>(good.header[13]) << 8));
    }

    Pack good;
    Watchdog watchdog{120, "corrupted packs"};
};

}  // namespace

TEST_F(PackCorruption, TruncatedIndexFailsTheMount) {
    // Every header length short of the whole, starting from empty, must fail the mount.
    for (size_t cut = 0; cut < good.header.size(); ++cut) {
        SCOPED_TRACE("header cut at " + std::to_string(cut));
        Pack pack = good;
        pack.header.resize(cut);
        check(pack, Outcome::mountFails);
    }
    // Body cuts at each record boundary: 0, 4, 8, the end of each node (16 to 40), the end of each
    // entry (68, 96, 124) and one byte short of the full body.
    std::vector<size_t> cuts = {0, 4, 8};
    for (size_t node = 1; node <= kNodes; ++node) cuts.push_back(8 + 8 * node);
    for (size_t entry = 1; entry <= kFiles.size(); ++entry) cuts.push_back(kEntriesAt + 28 * entry);
    cuts.push_back(good.body.size() - 1);
    for (size_t cut : cuts) {
        SCOPED_TRACE("body cut at " + std::to_string(cut));
        Pack pack = good;
        pack.body.resize(cut);
        check(pack, Outcome::mountFails);
    }
}

TEST_F(PackCorruption, TruncatedZipFailsTheMount) {
    // Cuts at the start of every record of the zip and of every entry's data lose the end
    // record (the last 22 bytes). A record cut inside its size and offset fields reads them
    // as 0 and sends every entry past the end.
    const size_t end = good.zip.size() - 22;
    // The end record holds the central directory's offset at byte 16.
    const size_t central = get32(good.zip, end + 16);
    std::vector<size_t> cuts = {0, central, end, end + 10};
    for (size_t entry = 0; entry < kFiles.size(); ++entry) {
        // Field 20 of an entry is its local header's offset, and 30 is the fixed length of a local
        // header. Field 24 is added to the central directory's start.
        size_t local = get32(good.body, entryField(entry, 20));
        cuts.push_back(local);
        cuts.push_back(local + 30 + get32(good.body, entryField(entry, 16)));
        cuts.push_back(central + get32(good.body, entryField(entry, 24)));
    }
    for (size_t cut : cuts) {
        SCOPED_TRACE("zip cut at " + std::to_string(cut));
        Pack pack = good;
        pack.zip.resize(cut);
        check(pack, Outcome::mountFails);
    }
    // The one cut that may still mount: at end + 12, check accepts either a failed mount or a
    // failed file.
    Pack pack = good;
    pack.zip.resize(end + 12);
    check(pack, Outcome::either);
}

TEST_F(PackCorruption, BadIndexOrZipRecordsFailCleanly) {
    const size_t end = good.zip.size() - 22;
    struct Case {
        const char* name;
        std::function<void(Pack&)> change;
        Outcome outcome;
    };
    // Each case changes one field in a copy of the good pack: a header count at 4, 8 or 12, a link
    // or name in the body's nodes, a field of an entry, or the zip's end record.
    const Case cases[] = {
        {"huge node count", [](Pack& p) { put32(p.header, 4, 0xFFFFFFFF); }, Outcome::mountFails},
        {"huge entry count", [](Pack& p) { put32(p.header, 8, 0x10000000); }, Outcome::mountFails},
        {"huge name pool", [](Pack& p) { put32(p.header, 12, 0xFFFFFFF0); }, Outcome::mountFails},
        {"root child out of range", [](Pack& p) { put16(p.body, 4, 40); }, Outcome::mountFails},
        {"sibling out of range", [](Pack& p) { put16(p.body, 8 + 2, 4); }, Outcome::mountFails},
        {"sibling loop", [](Pack& p) { put16(p.body, 8 + 8 + 2, 0); }, Outcome::mountFails},
        {"child loop", [](Pack& p) { put16(p.body, 8 + 4, 0); }, Outcome::mountFails},
        {"name outside the pool",
         [](Pack& p) { put16(p.body, 8 + 6, static_cast<uint16_t>(3 << 14)); },
         Outcome::mountFails},
        {"entry index out of range", [](Pack& p) { put16(p.body, 8 + 8 * 2 + 6, 77); },
         Outcome::readsFail},
        {"local header beyond the zip",
         [](Pack& p) { put32(p.body, entryField(0, 20), 0x7FFFFFF0); }, Outcome::readsFail},
        {"compressed size beyond the zip",
         [](Pack& p) { put32(p.body, entryField(1, 8), 0xFFFFFF00); }, Outcome::readsFail},
        {"stored entry shorter than its size",
         [](Pack& p) { put32(p.body, entryField(1, 8), 100); }, Outcome::readsFail},
        {"deflated entry longer than its data",
         [](Pack& p) { put32(p.body, entryField(0, 12), 90000); }, Outcome::readsFail},
        {"deflated entry shorter than its data",
         [](Pack& p) { put32(p.body, entryField(0, 12), 1000); }, Outcome::readsFail},
        {"compressed data cut short", [](Pack& p) { put32(p.body, entryField(0, 8), 50); },
         Outcome::readsFail},
        {"garbage deflate data",
         [](Pack& p) {
             // Overwrites 360 zip bytes, starting at offset 40, with the pattern i * 37.
             for (size_t i = 40; i < 400; ++i) p.zip[i] = static_cast<char>(i * 37);
         },
         Outcome::readsFail},
        {"huge uncompressed size", [](Pack& p) { put32(p.body, entryField(2, 12), 0xFFFFFFFF); },
         Outcome::readsFail},
        {"end record on another disk", [end](Pack& p) { put16(p.zip, end + 4, 1); },
         Outcome::mountFails},
        {"end record counts disagree", [end](Pack& p) { put16(p.zip, end + 8, 9); },
         Outcome::mountFails},
        {"central directory past the end record",
         [end](Pack& p) { put32(p.zip, end + 16, 0x7FFFFFFF); }, Outcome::mountFails},
    };
    // Each case starts from its own copy of the good pack, so no change carries over to the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pack pack = good;
        c.change(pack);
        check(pack, c.outcome);
    }
}
