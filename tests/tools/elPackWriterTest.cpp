/*
 * Checks the pack writer's bytes, its path and name rules, the zip reader and indexer that rebuild
 * the same index from a zip, and that both pack tools leave their output untouched when a run
 * fails. The helpers at the top build the expected little-endian index bytes. Each test works in
 * its own TempFolder and reads files back with readFile. The writer is driven as open, then add or
 * addFolder, then finish, and the files are read only after finish, which is also where two names
 * differing only in case are refused.
 */
#include "tools/elPackWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "tests/support/filePermissions.h"
#include "tests/support/tempFolder.h"
#include "tools/elDataBuilder.h"

namespace {

// Two bytes, low byte first: le16(0x0200) gives 0x00 then 0x02.
std::string le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// One 8-byte node: the name offset's low 16 bits, the sibling and child indices, then the entry
// index with the offset's bits 16 and 17 in its top two bits. An offset of 0x12345 stores 0x2345
// first and sets bit 14 of the last field, which leaves 14 bits for the entry; folders use 0x3FFF,
// all of them set.
std::string node(uint32_t name, uint16_t sibling, uint16_t child, uint16_t entry) {
    return le16(name & 0xFFFF) + le16(sibling) + le16(child) +
           le16(static_cast<uint16_t>(entry | (name >> 16) << 14));
}

}  // namespace

// One name has a capital and one a backslash, to show that the index stores names in lower case
// and splits them into a folder node and a file node.
TEST(PackWriter, IndexIsLaidOutFieldByField) {
    TempFolder temp;
    elPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(temp.path(), 0, error));
    ASSERT_TRUE(writer.add("B.txt", "hello", elPackMethod::stored, error));
    ASSERT_TRUE(writer.add("dir\\a.txt", "abc", elPackMethod::stored, error));
    ASSERT_TRUE(writer.finish(error)) << error;

    EXPECT_EQ(readFile(temp.file("vfs.dat")),
              le16(0xFFEE) + le16(0x0200) + le32(3) + le32(2) + le32(17));
    // Sibling and child values count from the node after the root, and 0xFFFF means none. The
    // root's child 0 is "b.txt", whose sibling 1 is "dir", whose child 2 is "dir/a.txt". Name
    // offsets point into the block below: 1, 7 and 11, with the root's empty name at 0.
    std::string nodes = node(0, 0xFFFF, 0, 0x3FFF) +  // root
                        node(1, 1, 0xFFFF, 0) +       // "b.txt"
                        node(7, 0xFFFF, 2, 0x3FFF) +  // "dir"
                        node(11, 0xFFFF, 0xFFFF, 1);  // "dir/a.txt"
    // Seven 32-bit fields per entry. After the sizes (5 for "hello", 3 for "abc") come 5 and 9,
    // the zip names' lengths, and then the two zip offsets. The second local header is at 40 =
    // 30-byte fixed header + 5 name bytes + 5 data bytes. Its central record is at 51 = 46-byte
    // fixed record + 5 name bytes.
    std::string entries = le32(0x3610a686) + le32(0) + le32(5) + le32(5) + le32(5) + le32(0) +
                          le32(0) +  // "b.txt"
                          le32(0x352441c2) + le32(0) + le32(3) + le32(3) + le32(9) + le32(40) +
                          le32(51);
    // Every name ends in a zero byte and the block opens with the root's, 17 bytes in all, the
    // header's last field.
    std::string names("\0b.txt\0dir\0a.txt\0", 17);
    EXPECT_EQ(readFile(temp.file("vfs.bin")), nodes + entries + names);

    // The zip is a standard one, and its own directory gives the same records.
    std::vector<elZipRecord> records;
    ASSERT_TRUE(elReadZipRecords(temp.file("vfs.zip"), records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].name, writer.records()[i].name);
        EXPECT_EQ(records[i].localHeaderOffset, writer.records()[i].localHeaderOffset);
        EXPECT_EQ(records[i].centralOffset, writer.records()[i].centralOffset);
        EXPECT_EQ(records[i].localVariableLength, writer.records()[i].localVariableLength);
    }
    // unzip -t checks every member's data; with -qq only the exit status is left, 0 when nothing
    // is wrong.
    std::string test = "unzip -tqq '" + temp.file("vfs.zip") + "'";
    EXPECT_EQ(std::system(test.c_str()), 0);
}

TEST(PackWriter, PatchPacksAreNumberedInHexAndBadPathsAreRefused) {
    EXPECT_EQ(elPackFileName(0, "zip"), "vfs.zip");
    EXPECT_EQ(elPackFileName(1, "dat"), "vfs01.dat");
    EXPECT_EQ(elPackFileName(10, "bin"), "vfs0a.bin");

    TempFolder temp;
    elPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(temp.path(), 10, error));
    // The file manager cuts paths at 128 characters: a longer one could never be opened.
    const std::string longest = "d/" + std::string(126, 'f');
    for (const std::string& bad : {std::string(), std::string("/abs"), std::string("a/../b"),
                                   std::string("a//b"), std::string("dir/"), longest + "f"}) {
        EXPECT_FALSE(writer.add(bad, "x", elPackMethod::stored, error)) << bad;
    }
    ASSERT_TRUE(writer.add(longest, "x", elPackMethod::stored, error)) << error;
    // Each case variant passes add, and the clash only shows when finish compares the names.
    ASSERT_TRUE(writer.add("same", "x", elPackMethod::stored, error));
    ASSERT_TRUE(writer.add("SAME", "y", elPackMethod::stored, error));
    EXPECT_FALSE(writer.finish(error));
    EXPECT_NE(error.find("twice"), std::string::npos);
}

TEST(PackWriter, ZipsWithEntriesTheEngineCannotReadGetNoIndex) {
    TempFolder temp;
    elPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(temp.path(), 0, error));
    ASSERT_TRUE(writer.add("a", "abc", elPackMethod::stored, error));
    ASSERT_TRUE(writer.finish(error));
    const std::string zip = readFile(temp.file("vfs.zip"));
    const size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    struct Case {
        const char* name;
        size_t at;
        char value;
    };
    // Offset 10 of a central record holds the compression method, and offset 8 holds the
    // general-purpose flags, whose lowest bit marks encryption.
    for (const Case& c :
         {Case{"bzip2 method", central + 10, 12}, Case{"encrypted", central + 8, 1}}) {
        SCOPED_TRACE(c.name);
        std::string changed = zip;
        changed[c.at] = c.value;
        writeFile(temp.file("changed.zip"), changed);
        std::vector<elZipRecord> records;
        EXPECT_FALSE(elReadZipRecords(temp.file("changed.zip"), records, error));
        // As kestavo-pack --index: nothing is written beside the zip.
        EXPECT_FALSE(elIndexZip(temp.file("changed.zip"), temp.file("index"), 1, error));
    }
    EXPECT_FALSE(std::filesystem::exists(temp.file("index")));
    // With the untouched zip and number 1, the indexer must write vfs01.dat and vfs01.bin equal to
    // the writer's own vfs.dat and vfs.bin, and nothing else.
    std::filesystem::create_directory(temp.file("index"));
    ASSERT_TRUE(elIndexZip(temp.file("vfs.zip"), temp.file("index"), 1, error)) << error;
    EXPECT_EQ(readFile(temp.file("index/vfs01.dat")), readFile(temp.file("vfs.dat")));
    EXPECT_EQ(readFile(temp.file("index/vfs01.bin")), readFile(temp.file("vfs.bin")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.file("index")),
                            std::filesystem::directory_iterator()),
              2);
}

namespace {

// Every file and folder under a folder, with the files' bytes; empty when it does not exist.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> found;
    std::error_code failure;
    // Any error, including a folder that does not exist, ends the walk quietly. A missing output
    // folder therefore gives an empty map, which still compares equal.
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        const std::string relative = it->path().lexically_relative(folder).string();
        found[relative] = it->is_directory() ? "(folder)" : readFile(it->path().string());
    }
    return found;
}

// Lets one failure table run against both tools. Each tool takes a source folder and an output
// folder and reports through error.
struct PackTool {
    const char* name;
    std::function<bool(const std::string& source, const std::string& output, std::string& error)>
        run;
};

const PackTool kPackTools[] = {
    {"kestavo-pack",
     [](const std::string& source, const std::string& output, std::string& error) {
         // Stops at the first failing step, leaving its message in error; pack 0 and the smallest
         // method match kestavo-pack with no options.
         elPackWriter writer;
         return writer.open(output, 0, error) &&
                writer.addFolder(source, elPackMethod::smallest, error) && writer.finish(error);
     }},
    {"kestavo-data", elBuildDemoData},
};

}  // namespace

// A run that cannot pack everything fails, says why naming what it could not take, and changes
// nothing in the output: no pack whose index belongs to another zip, no new files or folders.
TEST(PackTools, FailedRunsNameTheCauseAndLeaveTheOutputAsItWas) {
    const std::string overlong = "levels/" + std::string(118, 'x') + "/Map.lua";  // 131 characters
    struct Case {
        const char* name;
        bool goodPackFirst;
        bool permissionsEnforced;  // also for root, who could read and write anything
        std::vector<std::string> reasons;
        std::function<void(const TempFolder&)> prepare;  // the source folder "src"
    };
    const Case cases[] = {
        {"a link loop", false, false, {"link loop"},
         [](const TempFolder& temp) {
             writeFile(temp.file("src/good.txt"), "good");
             ASSERT_EQ(symlink("b", temp.file("src/a").c_str()), 0);
             ASSERT_EQ(symlink("a", temp.file("src/b").c_str()), 0);
         }},
        {"an unreadable file", false, true, {"secret.bin", "Permission denied"},
         [](const TempFolder& temp) {
             writeFile(temp.file("src/good.txt"), "good");
             writeFile(temp.file("src/secret.bin"), "kept from the tool");
             // Mode 0 keeps the file from being read only while permissions are enforced, hence
             // permissionsEnforced.
             ASSERT_EQ(chmod(temp.file("src/secret.bin").c_str(), 0), 0);
         }},
        {"a case clash after a good pack", true, false, {"Same.txt", "same.txt"},
         [](const TempFolder& temp) {
             writeFile(temp.file("src/Same.txt"), "upper");
             writeFile(temp.file("src/same.txt"), "lower");
         }},
        {"an overlong path", false, false, {"128", "levels/xxxx"},
         [&overlong](const TempFolder& temp) {
             writeFile(temp.file("src/" + overlong), "return 1");
         }},
        {"an output that is not writable", false, true, {"out/packs", "Permission denied"},
         [](const TempFolder& temp) {
             writeFile(temp.file("src/good.txt"), "good");
             std::filesystem::create_directory(temp.file("out"));
             // out stays readable but not writable, so out/packs cannot be created inside it.
             ASSERT_EQ(chmod(temp.file("out").c_str(), 0555), 0);
         }},
    };
    for (const Case& c : cases) {
        for (const PackTool& tool : kPackTools) {
            SCOPED_TRACE(std::string(tool.name) + ", " + c.name);
            TempFolder temp;
            const std::string output = temp.file("out/packs");
            std::string error;
            // Only the case clash packs first, so a failed run must also leave an earlier good
            // pack in out/packs as it was.
            if (c.goodPackFirst) {
                writeFile(temp.file("first/good.txt"), "good");
                ASSERT_TRUE(tool.run(temp.file("first"), output, error)) << error;
            }
            c.prepare(temp);
            // Taken after prepare and any first pack, so only the failed run itself can make the
            // snapshots differ.
            const auto before = snapshot(temp.file("out"));
            bool packed;
            {
                // Enforcement lasts only for this block, and the checks below run after it ends;
                // cases that rely on refused access first make sure it is in effect.
                FilePermissionsEnforced permissions;
                if (c.permissionsEnforced) {
                    ASSERT_TRUE(permissions.active());
                }
                packed = tool.run(temp.file("src"), output, error);
            }
            EXPECT_FALSE(packed);
            for (const std::string& reason : c.reasons) {
                EXPECT_NE(error.find(reason), std::string::npos) << reason << " in: " << error;
            }
            EXPECT_EQ(snapshot(temp.file("out")), before);
        }
    }
}
