#include "tools/elPackWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/tempFolder.h"

namespace {

std::string le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string node(uint32_t name, uint16_t sibling, uint16_t child, uint16_t entry) {
    return le16(name & 0xFFFF) + le16(sibling) + le16(child) +
           le16(static_cast<uint16_t>(entry | (name >> 16) << 14));
}

}  // namespace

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
    std::string nodes = node(0, 0xFFFF, 0, 0x3FFF) +  // root
                        node(1, 1, 0xFFFF, 0) +       // "b.txt"
                        node(7, 0xFFFF, 2, 0x3FFF) +  // "dir"
                        node(11, 0xFFFF, 0xFFFF, 1);  // "dir/a.txt"
    std::string entries = le32(0x3610a686) + le32(0) + le32(5) + le32(5) + le32(5) + le32(0) +
                          le32(0) +  // "b.txt"
                          le32(0x352441c2) + le32(0) + le32(3) + le32(3) + le32(9) + le32(40) +
                          le32(51);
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
    for (const char* bad : {"", "/abs", "a/../b", "a//b", "dir/"}) {
        EXPECT_FALSE(writer.add(bad, "x", elPackMethod::stored, error)) << bad;
    }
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
    for (const Case& c :
         {Case{"bzip2 method", central + 10, 12}, Case{"encrypted", central + 8, 1}}) {
        SCOPED_TRACE(c.name);
        std::string changed = zip;
        changed[c.at] = c.value;
        writeFile(temp.file("changed.zip"), changed);
        std::vector<elZipRecord> records;
        EXPECT_FALSE(elReadZipRecords(temp.file("changed.zip"), records, error));
    }
}
