/*
 * Tests how wsFileManager mounts packs from the data directory and reads through them. Each pack
 * is a zip plus an index in two files: pack 0 is vfs.zip, vfs.dat and vfs.bin, and pack n uses vfs
 * followed by n as two hex digits. Mounted packs are searched from the highest number down, so a
 * file in a later pack hides the same path in an earlier one. Paths prefixed raw: read loose files
 * under the data directory. The tests cover where that directory is found, which failures stop a
 * mount and what they report, path matching, confinement of loose paths, listings, large name
 * pools, empty packs and files held in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/pfMemoryFiles.h"
#include "tests/engine/files/packFixture.h"
#include "tests/support/loadFailureLog.h"

namespace {

using Mount = FileManagerFixture;

// Copies the manager's list into a std::vector so gtest can compare and print it.
std::vector<int32_t> packsOf(wsFileManager& manager) {
    vectorfast<int32_t> list;
    manager.listPacks(list);
    return std::vector<int32_t>(list.begin(), list.end());
}

}  // namespace

TEST_F(Mount, HostWsFolderIsPreferredOverTheCurrentDirectory) {
    // The same path with different contents in the current directory and in Data/Target/HostWs
    // shows which of the two is mounted.
    data.writePack(0, {{"a.txt", "current"}});
    data.writePack(0, {{"a.txt", "host"}}, "Data/Target/HostWs");
    ASSERT_TRUE(manager.mountPacks());
    EXPECT_EQ(manager.getDataDirectory(),
              std::filesystem::current_path().string() + "\\Data\\Target\\HostWs\\");
    EXPECT_EQ(readAll("a.txt"), "host");
}

TEST_F(Mount, HighestNumberedPackWinsAndPackTenIsWrittenInHex) {
    data.writePack(0, {{"a.txt", "pack 0"}, {"b.txt", "pack 0"}});
    data.writePack(3, {{"a.txt", "pack 3"}});
    data.writePack(10, {{"c.txt", "pack 10"}});
    // Pack 10 is stored under the hex name vfs0a.
    ASSERT_TRUE(std::filesystem::exists(data.path("vfs0a.zip")));
    // A pack named with the decimal digits 10 is never looked for.
    for (const char* extension : {"zip", "dat", "bin"}) {
        std::filesystem::copy_file(data.path(std::string("vfs03.") + extension),
                                   data.path(std::string("vfs10.") + extension));
    }
    ASSERT_TRUE(manager.mountPacks());
    // Packs are listed highest first. The missing numbers 1, 2 and 4 to 9 are passed over, and the
    // copy under vfs10 does not appear.
    EXPECT_EQ(packsOf(manager), (std::vector<int32_t>{10, 3, 0}));
    // a.txt comes from pack 3, which hides pack 0's copy, while b.txt exists only in pack 0 and is
    // still found there.
    EXPECT_EQ(readAll("a.txt"), "pack 3");
    EXPECT_EQ(readAll("b.txt"), "pack 0");
    EXPECT_EQ(readAll("c.txt"), "pack 10");
}

// Each failure says why in the error text; a damaged index names its file, and a damaged patch
// pack, which is skipped as a missing one is, is named once on the error stream.
TEST_F(Mount, FailuresSetTheErrorTextAndMountNothing) {
    struct Case {
        const char* name;
        void (*prepare)(const DataFolder&);
        bool mounts;
        std::string text;
        std::string said;
    };
    auto damagedText = [](const char* file) {
        return "Failed to read data pack index " + std::string(file) +
               ": it is damaged or cut short!";
    };
    // Every case but the first starts from a good pack 0 holding a.txt, then damages it or adds a
    // pack. A missing header or body counts as no pack at all, a bad header or a short body names
    // the damaged file, and a missing zip or one without an end record gives the bad-zip text.
    // Only a bad patch index lets the mount go on, with pack 0 alone mounted and no error text.
    const Case cases[] = {
        {"no pack at all", [](const DataFolder&) {}, false, wsFileManager::kNoPackText, ""},
        {"pack 0 without its header",
         [](const DataFolder& d) { std::filesystem::remove(d.path("vfs.dat")); }, false,
         wsFileManager::kNoPackText, ""},
        {"pack 0 without its body",
         [](const DataFolder& d) { std::filesystem::remove(d.path("vfs.bin")); }, false,
         wsFileManager::kNoPackText, ""},
        {"pack 0 with a bad version",
         [](const DataFolder& d) {
             // Replaces the header with four bytes whose version the reader rejects.
             writeFile(d.path("vfs.dat"), std::string("\xEE\xFF\x00\x03", 4));
         },
         false, damagedText("vfs.dat"), ""},
        {"pack 0 with half its body",
         [](const DataFolder& d) {
             const std::string body = readFile(d.path("vfs.bin"));
             // Keeps only the first half of the body, so the index is cut short.
             writeFile(d.path("vfs.bin"), body.substr(0, body.size() / 2));
         },
         false, damagedText("vfs.bin"), ""},
        {"a numbered pack with an index but no zip",
         [](const DataFolder& d) {
             d.writePack(5, {{"x", "x"}});
             std::filesystem::remove(d.path("vfs05.zip"));
         },
         false, wsFileManager::kBadZipText, ""},
        {"a zip without an end record",
         [](const DataFolder& d) { writeFile(d.path("vfs.zip"), std::string(100, 'z')); }, false,
         wsFileManager::kBadZipText, ""},
        {"a numbered pack with a bad index is skipped",
         [](const DataFolder& d) {
             d.writePack(2, {{"x", "x"}});
             writeFile(d.path("vfs02.dat"), "bad");
         },
         true, "",
         LoadFailureLog::line("vfs02.dat", "damaged or cut short; the patch pack is skipped")},
    };
    LoadFailureLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        if (std::string(c.name) != "no pack at all") folder.writePack(0, {{"a.txt", "a"}});
        c.prepare(folder);
        // Two fresh managers mount the same folder, so each result must repeat. The single logged
        // line checked below shows the skip is reported once across both mounts.
        for (int attempt = 0; attempt < 2; ++attempt) {
            wsFileManager files;
            EXPECT_EQ(files.mountPacks(), c.mounts);
            EXPECT_EQ(files.getErrorText(), c.text);
            // A successful mount here has pack 0 only, and a failed one lists no pack.
            EXPECT_EQ(packsOf(files).size(), c.mounts ? 1u : 0u);
        }
        EXPECT_EQ(log.take(), c.said);
    }
}

TEST_F(Mount, PathsIgnoreCaseAndSeparatorAndFoldersAreNotFiles) {
    data.writePack(0, {{"sub/file.txt", "packed"}});
    writeFile(data.path("loose/file.txt"), "loose");
    ASSERT_TRUE(manager.mountPacks());
    // Packed lookups ignore case and accept either slash. The raw: prefix, in any case, reads the
    // loose file instead.
    EXPECT_EQ(readAll("SUB/File.TXT"), "packed");
    EXPECT_EQ(readAll("sub\\file.txt"), "packed");
    EXPECT_EQ(readAll("RAW:Loose/FILE.txt"), "loose");
    EXPECT_EQ(readAll("raw:loose\\file.txt"), "loose");

    EXPECT_TRUE(manager.fileExists("Sub/File.txt"));
    EXPECT_EQ(manager.fileSize("sub/file.txt"), 6);
    EXPECT_TRUE(manager.fileExists("raw:loose/file.txt"));
    EXPECT_EQ(manager.fileSize("raw:loose/file.txt"), 5);
    EXPECT_FALSE(manager.fileExists("missing.txt"));
    // A missing packed path has size -1, while a missing raw path has size 0.
    EXPECT_EQ(manager.fileSize("missing.txt"), -1);
    EXPECT_EQ(manager.fileSize("raw:missing.txt"), 0);
    EXPECT_EQ(readAll("missing.txt"), "<not open>");

    // A packed folder is not a file; a loose one exists, as the file system says.
    EXPECT_FALSE(manager.fileExists("sub"));
    EXPECT_EQ(manager.fileSize("sub"), -1);
    EXPECT_EQ(readAll("sub"), "<not open>");
    EXPECT_TRUE(manager.fileExists("raw:loose"));
    // Existing is not enough to open: reading the loose folder still fails.
    EXPECT_EQ(readAll("raw:loose"), "<not open>");
}

TEST_F(Mount, PackedOpensBeforeTheMountGiveNoFile) {
    elSSP<elFile> file;
    // Before mountPacks no pack is searched, so a packed open leaves the holder empty instead of
    // giving a closed file.
    manager.openFile(file, "a.txt", true);
    EXPECT_FALSE(file);
    EXPECT_FALSE(manager.fileExists("a.txt"));
}

TEST_F(Mount, LoosePathsStayInsideTheDataDirectory) {
    data.writePack(0, {{"a.txt", "a"}});
    writeFile(data.path("outside/secret.txt"), "secret");
    writeFile(data.path("game/inside.txt"), "inside");
    // The pack moves into game, which becomes the current directory and so the data directory,
    // with outside next to it.
    std::filesystem::rename(data.path("vfs.zip"), data.path("game/vfs.zip"));
    std::filesystem::rename(data.path("vfs.dat"), data.path("game/vfs.dat"));
    std::filesystem::rename(data.path("vfs.bin"), data.path("game/vfs.bin"));
    // Three links are made: a folder link and a file link pointing outside, and a file link
    // pointing to a file inside.
    std::filesystem::create_directory_symlink(data.path("outside"), data.path("game/link"));
    std::filesystem::create_symlink(data.path("outside/secret.txt"), data.path("game/escape.txt"));
    std::filesystem::create_symlink(data.path("game/inside.txt"), data.path("game/alias.txt"));
    // DataFolder's destructor restores the earlier working directory, so this change ends with the
    // test.
    std::filesystem::current_path(data.path("game"));
    ASSERT_TRUE(manager.mountPacks());

    // These paths try to escape by a parent step, by a parent step through a linked folder, by a
    // leading slash, by a path under a linked folder, and by a link to an outside file.
    for (const char* path : {"raw:../outside/secret.txt", "raw:link/../../outside/secret.txt",
                             "raw:/outside/secret.txt", "raw:link/secret.txt",
                             "raw:escape.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readAll(path), "<not open>");
        EXPECT_FALSE(manager.fileExists(path));
        // A refused raw path reports size 0, as a missing one does.
        EXPECT_EQ(manager.fileSize(path), 0);
        elSSP<wsRawFile> file;
        // path + 4 drops the raw: prefix, since openRawFileAsync is given paths without it. It
        // still returns a file, but not an open one.
        manager.openRawFileAsync(file, path + 4);
        EXPECT_FALSE(file->isOpen());
    }
    // A link whose target stays inside the data directory is followed.
    EXPECT_EQ(readAll("raw:alias.txt"), "inside");
}

TEST_F(Mount, ListDirectoryNamesEachPacksChildren) {
    data.writePack(0, {{"levels/a/level", "0"}, {"levels/b/level", "0"}, {"top", "0"}});
    data.writePack(1, {{"levels/b/level", "1"}, {"levels/c/level", "1"}});
    ASSERT_TRUE(manager.mountPacks());
    vectorfast<const char*> names;
    manager.listDirectory("levels", names);
    std::vector<std::string> listed(names.begin(), names.end());
    // Pack 1 is listed before pack 0, each with its own children. So b appears twice, and top,
    // which is not under levels, appears nowhere.
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "c", "a", "b"}));
    manager.listDirectory("nothing", names);
    // names held four entries from the call above, so listDirectory clears the list before filling
    // it.
    EXPECT_TRUE(names.empty());
}

TEST_F(Mount, NamePoolsBeyond64KiBAreAddressed) {
    std::vector<PackFile> files;
    for (int i = 0; i < 700; ++i) {
        // Names of 111 to 113 characters: 700 of them come to at least 77,700 bytes of names, so
        // later names lie past the 64 KiB mark.
        files.push_back({std::string(110, 'n') + std::to_string(i), std::to_string(i)});
    }
    data.writePack(0, files);
    ASSERT_GT(std::filesystem::file_size(data.path("vfs.bin")), 70000u);
    ASSERT_TRUE(manager.mountPacks());
    for (int i : {0, 350, 699}) {
        // Looking up with an upper-case N checks the first, middle and last name through the
        // case-insensitive match.
        EXPECT_EQ(readAll((std::string(110, 'N') + std::to_string(i)).c_str()), std::to_string(i));
    }
}

TEST_F(Mount, AnEmptyPackMounts) {
    // The zip of an empty pack is its end record alone, found at the very start of the file.
    data.writePack(0, {});
    ASSERT_EQ(std::filesystem::file_size(data.path("vfs.zip")), 22u);
    // The error text is printed if the mount fails.
    ASSERT_TRUE(manager.mountPacks()) << manager.getErrorText();
    EXPECT_EQ(packsOf(manager), std::vector<int32_t>{0});
    EXPECT_FALSE(manager.fileExists("a.txt"));
    EXPECT_EQ(readAll("a.txt"), "<not open>");
    vectorfast<const char*> names;
    // Listing the root of an empty pack gives nothing.
    manager.listDirectory("", names);
    EXPECT_TRUE(names.empty());
}

// Packs and loose files held in memory (as the fuzz targets feed them) mount and read like the
// same files on disk, through both readers and an asynchronous loose read.
TEST_F(Mount, PacksAndLooseFilesHeldInMemoryReadLikeFilesOnDisk) {
    const std::string large = noiseBytes(300000, 7);  // through the read-ahead
    const std::string text = textBytes(20000, 3);     // deflated
    data.writePack(0, {{"large.bin", large}, {"text.txt", text}});
    std::vector<std::string> held;
    for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"}) {
        // Each pack file is put in memory and removed from disk, so the mount can only succeed
        // through the memory copies.
        pfPutMemoryFile(data.path(name), readFile(data.path(name)));
        std::filesystem::remove(data.path(name));
        held.push_back(data.path(name));
    }
    // A loose file that exists only in memory.
    pfPutMemoryFile(data.path("audio/theme.ogg"), text);
    held.push_back(data.path("audio/theme.ogg"));
    const bool mounted = manager.mountPacks();
    EXPECT_TRUE(mounted) << manager.getErrorText();
    if (mounted) {
        // With reads of 4000 bytes, the 300,000 noise bytes take 75 reads.
        EXPECT_EQ(readAll("large.bin"), large);
        // Reads the deflated file with the synchronous flag off.
        EXPECT_EQ(readAll("text.txt", false), text);
        EXPECT_EQ(readAll("raw:audio/theme.ogg"), text);
        elSSP<wsRawFile> stream;
        // Takes the path without raw: and with a backslash.
        manager.openRawFileAsync(stream, "audio\\theme.ogg");
        ASSERT_TRUE(stream && stream->isOpen());
        std::string back(text.size(), '\0');
        // Reading the whole file in one request returns the full byte count asked for.
        EXPECT_EQ(stream->beginAsyncRead(static_cast<int32_t>(back.size()), back.data()),
                  static_cast<int32_t>(back.size()));
        EXPECT_TRUE(stream->finishAsyncRead()) << "ended as it started";
        EXPECT_EQ(back, text);
    }
    // The manager is shut down and the memory files removed even when the mount failed, so neither
    // outlives the test.
    manager.shutdownFiles();
    for (const std::string& path : held) pfRemoveMemoryFile(path);
}
