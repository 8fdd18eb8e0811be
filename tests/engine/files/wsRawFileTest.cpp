/*
 * Checks wsRawFile on a 10000-byte loose file. It covers synchronous reads that end at 0 and
 * rewind, a missing file, and polled asynchronous reads started by beginAsyncRead and completed by
 * finishAsyncRead. It also covers a file that shrinks after it opens, and the file manager's
 * asynchronous open under the data folder.
 */
#include "engine/files/wsRawFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/files/packFixture.h"

namespace {

class RawFile : public testing::Test {
protected:
    TempFolder temp;
    const std::string bytes = textBytes(10000, 4);
    // Rewrites f.bin on every call, so each test starts with the full 10000 bytes.
    std::string path() {
        writeFile(temp.file("f.bin"), bytes);
        return temp.file("f.bin");
    }
};

}  // namespace

TEST_F(RawFile, SynchronousReadsEndWithZeroAndRewind) {
    wsRawFile file(false, path().c_str());
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10000);
    std::string back(12000, '\0');
    EXPECT_EQ(file.read(back.data(), 6000), 6000);
    // Only 4000 bytes remain after the first 6000.
    EXPECT_EQ(file.read(back.data() + 6000, 6000), 4000);
    EXPECT_EQ(back.substr(0, 10000), bytes);
    EXPECT_EQ(file.read(back.data(), 100), 0);
    file.rewind();
    EXPECT_EQ(file.read(back.data(), 100), 100);
    EXPECT_EQ(back.substr(0, 100), bytes.substr(0, 100));
    file.close();
    // A closed file reads -1, unlike the 0 returned at the end of the data.
    EXPECT_EQ(file.read(back.data(), 100), -1);
}

TEST_F(RawFile, MissingFileIsNotOpen) {
    for (bool asynchronous : {false, true}) {
        wsRawFile file(asynchronous, temp.file("missing").c_str());
        char byte;
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.size(), 0);
        EXPECT_EQ(file.read(&byte, 1), -1);
    }
}

TEST_F(RawFile, AsynchronousReadsReportWhatArrived) {
    wsRawFile file(true, path().c_str());
    ASSERT_TRUE(file.isOpen());
    std::string back(10000, '\0');
    EXPECT_EQ(file.read(back.data(), 3000), 3000);
    // Polled reads: the count is clamped to what is left and the position advances on finish.
    ASSERT_EQ(file.beginAsyncRead(9000, back.data() + 3000), 7000);
    EXPECT_EQ(file.beginAsyncRead(10, back.data()), -1);  // one read at a time
    while (!file.finishAsyncRead()) {
    }
    EXPECT_EQ(file.lastAsyncCount(), 7000);
    EXPECT_EQ(file.position(), 10000);
    EXPECT_EQ(back, bytes);
    // At the end nothing starts.
    EXPECT_EQ(file.beginAsyncRead(10, back.data()), 0);
    EXPECT_EQ(file.read(back.data(), 10), 0);
    file.rewind();
    EXPECT_EQ(file.read(back.data(), 10), 10);
    // Closing with a read in flight cancels it before the buffer can go.
    auto* target = new char[5000];
    ASSERT_EQ(file.beginAsyncRead(5000, target), 5000);
    file.close();
    delete[] target;
    EXPECT_FALSE(file.isOpen());
}

TEST_F(RawFile, AsynchronousReadOfAShrunkFileCountsOnlyWhatArrived) {
    // The size was taken at the open; the file lost bytes since.
    wsRawFile file(true, path().c_str());
    ASSERT_TRUE(file.isOpen());
    // The size was 10000 at open. The read that asks for 10000 gets 4000, and the position stops
    // there.
    std::filesystem::resize_file(temp.file("f.bin"), 4000);
    std::string back(10000, '\0');
    EXPECT_EQ(file.read(back.data(), 10000), 4000);
    EXPECT_EQ(back.substr(0, 4000), bytes.substr(0, 4000));
    EXPECT_EQ(file.position(), 4000);
    EXPECT_EQ(file.read(back.data(), 10000), 0);
}

using RawFileManager = FileManagerFixture;

TEST_F(RawFileManager, AsynchronousOpenIsUnderTheDataDirectory) {
    data.writePack(0, {{"a", "a"}});
    writeFile(data.path("music/track.ogg"), "stream");
    ASSERT_TRUE(manager.mountPacks());
    elSSP<wsRawFile> file;
    // The mixed case in the request still finds music/track.ogg, written under the data folder.
    manager.openRawFileAsync(file, "Music/Track.OGG");
    ASSERT_TRUE(file->isOpen());
    char back[6];
    EXPECT_EQ(file->read(back, 6), 6);
    EXPECT_EQ(std::string(back, 6), "stream");
}
