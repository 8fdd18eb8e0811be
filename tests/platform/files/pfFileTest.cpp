#include "platform/files/pfFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/pfFolders.h"
#include "platform/kernel/pfTestHooks.h"
#include "tests/support/tempFolder.h"

TEST(pfFile, OpensOnlyExistingRegularFiles) {
    TempFolder temp;
    writeFile(temp.file("sub/f.bin"), "0123456789");
    pfFileHandle file;
    EXPECT_FALSE(file.open(temp.file("missing").c_str(), false));
    EXPECT_FALSE(file.open(temp.file("sub").c_str(), false));
    pfTestHooks::fileOpenFailures = 1;
    EXPECT_FALSE(file.open(temp.file("sub/f.bin").c_str(), false));
    // Engine separators become the system's.
    ASSERT_TRUE(file.open((temp.path() + "\\sub\\f.bin").c_str(), false));

    uint64_t size = 0;
    ASSERT_TRUE(file.size(size));
    EXPECT_EQ(size, 10u);
    char bytes[16];
    uint32_t got = 0;
    ASSERT_TRUE(file.read(bytes, 4, got));
    EXPECT_EQ(std::string(bytes, got), "0123");
    uint64_t position = 0;
    ASSERT_TRUE(file.seek(-3, pfSeekOrigin::end, &position));
    EXPECT_EQ(position, 7u);
    ASSERT_TRUE(file.read(bytes, 16, got));
    EXPECT_EQ(std::string(bytes, got), "789");
    ASSERT_TRUE(file.read(bytes, 16, got));
    EXPECT_EQ(got, 0u);
    // A plain handle serves no overlapped reads.
    pfOverlapped record;
    EXPECT_FALSE(file.readOverlapped(bytes, 1, record));
    file.close();
    EXPECT_FALSE(file.read(bytes, 1, got));
}

TEST(pfFolders, PathStaysInsideFollowsLinks) {
    TempFolder temp;
    writeFile(temp.file("data/in.txt"), "in");
    writeFile(temp.file("out.txt"), "out");
    std::filesystem::create_symlink(temp.file("out.txt"), temp.file("data/link.txt"));
    std::string data = temp.file("data");
    EXPECT_TRUE(pfPathStaysInside(data.c_str(), temp.file("data/in.txt").c_str()));
    EXPECT_FALSE(pfPathStaysInside(data.c_str(), temp.file("data/link.txt").c_str()));
    EXPECT_FALSE(pfPathStaysInside(data.c_str(), temp.file("data/../out.txt").c_str()));
    EXPECT_FALSE(pfPathStaysInside(data.c_str(), temp.file("data/missing").c_str()));
    EXPECT_FALSE(pfPathStaysInside(data.c_str(), data.c_str()));
}
