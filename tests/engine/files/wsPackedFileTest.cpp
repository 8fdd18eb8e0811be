/*
 * Mounts packs written by the fixture and reads their files back through wsFileManager: by
 * readAll, both synchronously and through the loader, and directly through the elFile that
 * openFile fills in. The cases cover stored, deflated and empty entries, the read window a packed
 * file picks from its size, and two open files sharing one reader. They also cover an archive with
 * leading bytes or an "SM" end signature, zips built by the zip tool and indexed with
 * elBuildPackIndex, and bytes that fail their CRC-32.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>

#include "engine/files/wsPackedFile.h"
#include "tests/engine/files/packFixture.h"
#include "tests/support/loadFailureLog.h"

namespace {

using PackedFile = FileManagerFixture;

// Returns the file that openFile fills in; synchronous defaults to true.
elSSP<elFile> openPacked(wsFileManager& manager, const char* path, bool synchronous = true) {
    elSSP<elFile> file;
    manager.openFile(file, path, synchronous);
    return file;
}

}  // namespace

TEST_F(PackedFile, StoredAndDeflatedEntriesReadBackWhole) {
    const std::vector<PackFile> files = {
        {"stored.txt", textBytes(5000, 1), elPackMethod::stored},
        {"deflated.txt", textBytes(5000, 2), elPackMethod::deflated},
        {"big/deflated.bin", textBytes(700000, 3), elPackMethod::deflated},
        {"big/stored.bin", noiseBytes(300000, 4), elPackMethod::stored},
        {"empty", "", elPackMethod::stored},
    };
    data.writePack(0, files);
    ASSERT_TRUE(manager.mountPacks());
    for (const PackFile& file : files) {
        SCOPED_TRACE(file.path);
        for (bool synchronous : {true, false}) {
            // Each file is read both synchronously and through the loader, in 7777-byte pieces, a
            // size that divides none of the non-empty file sizes.
            EXPECT_EQ(readAll(file.path.c_str(), synchronous, 7777), file.bytes);
        }
        elSSP<elFile> opened = openPacked(manager, file.path.c_str());
        ASSERT_TRUE(opened->isOpen());
        EXPECT_EQ(opened->size(), static_cast<int32_t>(file.bytes.size()));
        std::string all(file.bytes.size() + 10, '\0');
        if (!file.bytes.empty()) {
            // Asking for 10 bytes more than the file holds returns exactly its size.
            EXPECT_EQ(opened->read(all.data(), static_cast<int32_t>(all.size())),
                      static_cast<int32_t>(file.bytes.size()));
        }
        // The end of a packed file's data reads -1, also for an empty file.
        EXPECT_EQ(opened->read(all.data(), 10), -1);
        EXPECT_EQ(opened->read(all.data(), 0), 0);
        // Once closed, size() is -1 and a read returns 0, rather than the -1 returned at the end
        // of the data.
        opened->close();
        EXPECT_FALSE(opened->isOpen());
        EXPECT_EQ(opened->size(), -1);
        EXPECT_EQ(opened->read(all.data(), 10), 0);
    }
}

TEST_F(PackedFile, WindowFollowsTheCompressedSize) {
    struct Case {
        size_t compressed;
        int32_t window;
    };
    // The entries are stored, so the compressed size equals the file size. The window is the
    // smallest power of two above that size, at least 8192 and at most 131072: for example, 8192
    // gets 16384 and 400000 gets 131072.
    const Case cases[] = {{100, 8192},      {8191, 8192},   {8192, 16384},  {16384, 32768},
                          {32768, 65536},   {65535, 65536}, {65536, 131072}, {400000, 131072}};
    std::vector<PackFile> files;
    for (const Case& c : cases) {
        files.push_back({std::to_string(c.compressed), noiseBytes(c.compressed, 9),
                         elPackMethod::stored});
    }
    data.writePack(0, files);
    ASSERT_TRUE(manager.mountPacks());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressed);
        elSSP<elFile> file = openPacked(manager, std::to_string(c.compressed).c_str());
        ASSERT_TRUE(file->isOpen());
        EXPECT_EQ(static_cast<wsPackedFile*>(file.get())->readSize(), c.window);
        // &c - cases is the case's index, which is also the file's place in files.
        EXPECT_EQ(readAll(std::to_string(c.compressed).c_str()), files[&c - cases].bytes);
    }
}

TEST_F(PackedFile, InterleavedFilesOnOneReaderKeepTheirPlaces) {
    std::string a = textBytes(300000, 5), b = noiseBytes(200000, 6);
    data.writePack(0, {{"a", a, elPackMethod::deflated}, {"b", b, elPackMethod::stored}});
    ASSERT_TRUE(manager.mountPacks());
    elSSP<elFile> fileA = openPacked(manager, "a"), fileB = openPacked(manager, "b");
    std::string readA, readB;
    std::string buffer(50000, '\0');
    while (readA.size() < a.size() || readB.size() < b.size()) {
        // Alternates 30011-byte reads between a deflated file and a stored file in the same pack,
        // so each must keep its own position. A read past the end adds nothing, and the loop runs
        // until both files are whole.
        for (auto [file, target] : {std::pair{&fileA, &readA}, std::pair{&fileB, &readB}}) {
            int32_t got = (*file)->read(buffer.data(), 30011);
            if (got > 0) target->append(buffer.data(), static_cast<size_t>(got));
        }
    }
    EXPECT_EQ(readA, a);
    EXPECT_EQ(readB, b);
}

TEST_F(PackedFile, ArchiveWithLeadingBytesAndEitherEndSignatureOpens) {
    std::string bytes = textBytes(20000, 7);
    for (bool markedSM : {false, true}) {
        SCOPED_TRACE(markedSM);
        DataFolder folder;
        folder.writePack(0, {{"f", bytes, elPackMethod::deflated}});
        std::string zip = readFile(folder.path("vfs.zip"));
        // The last 22 bytes are the end record; its first two bytes, the signature, become "SM".
        if (markedSM) zip.replace(zip.size() - 22, 2, "SM");
        // Bytes before the archive (a stub) leave every offset in the index as it was.
        writeFile(folder.path("vfs.zip"), std::string(1234, 's') + zip);
        wsFileManager files;
        ASSERT_TRUE(files.mountPacks());
        elSSP<elFile> file;
        files.openFile(file, "f", true);
        std::string back(bytes.size(), '\0');
        ASSERT_EQ(file->read(back.data(), static_cast<int32_t>(back.size())),
                  static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(back, bytes);
    }
}

TEST_F(PackedFile, ZipsMadeByInfoZipReadThroughOurIndex) {
    writeFile(data.path("src/stored.txt"), textBytes(3000, 1));
    writeFile(data.path("src/deep/deflated.txt"), textBytes(200000, 2));
    writeFile(data.path("src/deep/noise.bin"), noiseBytes(40000, 3));
    std::string zip = data.path("vfs.zip");
    // stored.txt is added with -0 and the deep folder with -9, so the archive holds both methods.
    std::string command = "cd '" + data.path("src") + "' && zip -q -0 '" + zip +
                          "' stored.txt && zip -q -r -9 '" + zip + "' deep";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the zip tool is needed (scripts/packages)";
    std::vector<elZipRecord> records;
    std::string header, body, error;
    ASSERT_TRUE(elReadZipRecords(zip, records, error)) << error;
    ASSERT_EQ(records.size(), 3u);
    int stored = 0;
    // Method 0 is stored. The zip tool may also keep noise.bin stored when deflating does not
    // shrink it, so one or two stored records are accepted.
    for (const elZipRecord& record : records) stored += record.method == 0;
    EXPECT_GE(stored, 1);
    EXPECT_LE(stored, 2);
    // Turns the zip's own records into the header and body of the pack index, the two other files
    // a mount needs.
    ASSERT_TRUE(elBuildPackIndex(records, header, body, error)) << error;
    writeFile(data.path("vfs.dat"), header);
    writeFile(data.path("vfs.bin"), body);
    ASSERT_TRUE(manager.mountPacks());
    for (const char* path : {"stored.txt", "deep/deflated.txt", "deep/noise.bin"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readAll(path), readFile(data.path(std::string("src/") + path)));
    }
}

// A file whose bytes do not match the CRC-32 its pack's index holds (bytes changed in the zip, or
// the check value changed in the index) fails the read that completes it, read at once or by the
// loader, and is named once.
TEST_F(PackedFile, BytesThatFailTheirCheckFailTheLastReadAndAreNamedOnce) {
    const std::string stored = textBytes(20000, 5), deflated = textBytes(30000, 6);
    data.writePack(0, {{"a/stored.txt", stored, elPackMethod::stored},
                       {"a/deflated.txt", deflated, elPackMethod::deflated}});
    std::string zip = readFile(data.path("vfs.zip"));
    const size_t at = zip.find(stored.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Flips one bit 10000 bytes into the stored file's data, which is located by its first 64
    // bytes.
    zip[at + 10000] = static_cast<char>(zip[at + 10000] ^ 1);
    writeFile(data.path("vfs.zip"), zip);
    std::string body = readFile(data.path("vfs.bin"));
    const uint32_t crc = static_cast<uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(deflated.data()), static_cast<uInt>(deflated.size())));
    // Finds the deflated file's CRC-32 in the index, in host byte order, and flips one bit of it.
    // The file's data stays whole, but its check value no longer matches.
    const size_t checkAt = body.find(std::string(reinterpret_cast<const char*>(&crc), 4));
    ASSERT_NE(checkAt, std::string::npos);
    body[checkAt] = static_cast<char>(body[checkAt] ^ 1);
    writeFile(data.path("vfs.bin"), body);
    ASSERT_TRUE(manager.mountPacks());

    LoadFailureLog log;
    for (const char* path : {"a/stored.txt", "a/deflated.txt"}) {
        // Each file is read twice, at once and by the loader, and both reads fail; the log must
        // still hold only one line per file.
        for (bool synchronous : {true, false})
            EXPECT_EQ(readAll(path, synchronous, 7777), "<error>") << path;
    }
    EXPECT_EQ(
        log.take(),
        LoadFailureLog::line("a/stored.txt", "its bytes fail their CRC-32 check in vfs.zip") +
            LoadFailureLog::line("a/deflated.txt", "its bytes fail their CRC-32 check in vfs.zip"));
}
