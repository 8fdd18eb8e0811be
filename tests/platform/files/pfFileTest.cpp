/*
 * Exercises the platform file layer against a real temporary folder. It covers pfFileHandle
 * opening, sizing, reading and seeking, the per-mode rules of pfOpenFileStream, and how
 * pfPathStaysInside treats links and "..". It also checks that memory files registered with
 * pfPutMemoryFile answer the same handle, attribute and containment calls as bytes on disk.
 * Several opens spell the path with backslashes to show that engine separators are converted
 * before the system sees them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files/pfFile.h"
#include "platform/files/pfFolders.h"
#include "platform/files/pfMemoryFiles.h"
#include "platform/kernel/pfTestHooks.h"
#include "tests/support/tempFolder.h"
#include "tests/support/watchdog.h"

TEST(pfFile, OpensOnlyExistingRegularFiles) {
    TempFolder temp;
    writeFile(temp.file("sub/f.bin"), "0123456789");
    pfFileHandle file;
    EXPECT_FALSE(file.open(temp.file("missing").c_str(), false));
    // A folder exists but is not a regular file, so open refuses it just as it refuses the missing
    // path above.
    EXPECT_FALSE(file.open(temp.file("sub").c_str(), false));
    {
        // A pipe is refused at once: opening it to read would wait for a writer.
        Watchdog dog(60);
        ASSERT_EQ(mkfifo(temp.file("pipe").c_str(), 0600), 0);
        // The fifo is reported as pfPathKind::other, and both open modes refuse it from that kind
        // alone.
        EXPECT_EQ(pfPathAttributes(temp.file("pipe").c_str()), pfPathKind::other);
        EXPECT_FALSE(file.open(temp.file("pipe").c_str(), false));
        EXPECT_FALSE(file.open(temp.file("pipe").c_str(), true));
    }
    // The hook makes the next open fail. One forced failure is used up by that open, which is why
    // the following open of the same file succeeds.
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
    // Seeking -3 from the end of the 10-byte file lands at 10 - 3 = 7, so the next read returns
    // the last three bytes.
    ASSERT_TRUE(file.seek(-3, pfSeekOrigin::end, &position));
    EXPECT_EQ(position, 7u);
    ASSERT_TRUE(file.read(bytes, 16, got));
    EXPECT_EQ(std::string(bytes, got), "789");
    // At end of file a read still succeeds but reports zero bytes, so callers tell the end apart
    // from an error by the count.
    ASSERT_TRUE(file.read(bytes, 16, got));
    EXPECT_EQ(got, 0u);
    // A plain handle serves no overlapped reads.
    pfOverlapped record;
    // This handle was opened with false as its second argument, while the overlapped tests open
    // with true.
    EXPECT_FALSE(file.readOverlapped(bytes, 1, record));
    file.close();
    // Once the handle is closed, reads fail instead of reusing the old descriptor.
    EXPECT_FALSE(file.read(bytes, 1, got));
}

// Streams open regular files in every mode, make them in the write modes, and refuse the rest.
TEST(pfFile, StreamsOpenOnlyRegularFiles) {
    Watchdog dog(60);
    TempFolder temp;
    writeFile(temp.file("f.bin"), "abc");
    ASSERT_EQ(mkfifo(temp.file("pipe").c_str(), 0600), 0);
    // Engine separators become the system's.
    FILE* stream = pfOpenFileStream((temp.path() + "\\f.bin").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char back[4] = {};
    // Four bytes are asked for but only three exist; back was zero-filled, so std::string(back)
    // stops at the terminator at index 3.
    EXPECT_EQ(fread(back, 1, 4, stream), 3u);
    EXPECT_EQ(std::string(back), "abc");
    fclose(stream);

    struct Case {
        const char* mode;
        bool existing;  // opens the existing file
        bool makes;     // makes a missing one
    };
    // Only the binary read and write modes are accepted. "a" is refused even for an existing file,
    // and only the "w" modes create missing files.
    for (const Case& c : {Case{"rb", true, false}, Case{"r+b", true, false}, Case{"wb", true, true},
                          Case{"w+b", true, true}, Case{"a", false, false}}) {
        SCOPED_TRACE(c.mode);
        stream = pfOpenFileStream(temp.file("f.bin").c_str(), c.mode);
        EXPECT_EQ(stream != nullptr, c.existing);
        if (stream) fclose(stream);
        // Each mode gets its own new path, so a file made by an earlier mode cannot turn a later
        // mode's missing-file case into an existing one.
        const std::string made = temp.file(std::string("new-") + c.mode);
        stream = pfOpenFileStream(made.c_str(), c.mode);
        EXPECT_EQ(stream != nullptr, c.makes);
        if (stream) fclose(stream);
        // The pipe and the folder itself are refused in every mode, including those that would
        // otherwise create a file.
        EXPECT_EQ(pfOpenFileStream(temp.file("pipe").c_str(), c.mode), nullptr);
        EXPECT_EQ(pfOpenFileStream(temp.path().c_str(), c.mode), nullptr);
    }
    // wb and w+b truncate the existing file, and the modes after them neither write to it nor
    // refuse it, so it ends empty.
    EXPECT_EQ(readFile(temp.file("f.bin")), "") << "emptied by the write modes";
}

// pfPathStaysInside resolves the real path before comparing, so a link inside the folder pointing
// outside and a ".." step both count as leaving it. A missing path and the folder itself are not
// inside it.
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

// A memory file reads as the same bytes on disk would, through the same calls; its overlapped
// reads have ended by the time they return.
TEST(pfFile, MemoryFilesReadLikeFilesOnDisk) {
    TempFolder temp;
    const std::string bytes = "0123456789";
    writeFile(temp.file("disk.bin"), bytes);
    // The memory file is registered under a path whose folder does not exist, so any success below
    // comes from the registry, not the disk.
    const std::string memory = temp.file("held/memory.bin");  // no such folder on disk
    pfPutMemoryFile(memory, bytes);
    for (const std::string& path : {temp.file("disk.bin"), memory}) {
        SCOPED_TRACE(path);
        pfFileHandle file;
        // The second argument is true here so that readOverlapped is allowed on both kinds of
        // handle.
        ASSERT_TRUE(file.open(path.c_str(), true));
        uint64_t size = 0;
        ASSERT_TRUE(file.size(size));
        EXPECT_EQ(size, 10u);
        char back[16];
        uint32_t got = 0;
        ASSERT_TRUE(file.read(back, 4, got));
        EXPECT_EQ(std::string(back, got), "0123");
        uint64_t position = 0;
        ASSERT_TRUE(file.seek(2, pfSeekOrigin::current, &position));
        EXPECT_EQ(position, 6u);
        // -11 from the end of 10 bytes would be before the start, so the seek is refused.
        EXPECT_FALSE(file.seek(-11, pfSeekOrigin::end));
        ASSERT_TRUE(file.seek(-3, pfSeekOrigin::end, &position));
        ASSERT_TRUE(file.read(back, 16, got));
        EXPECT_EQ(std::string(back, got), "789");
        pfOverlapped record;
        // Asking for 5 bytes from offset 8 of a 10-byte file returns only the 2 that remain, "89".
        record.offset = 8;
        ASSERT_TRUE(file.readOverlapped(back, 5, record));
        // For a memory file the read has already finished by the time readOverlapped returns, so
        // its event is set at once.
        if (path == memory) {
            EXPECT_TRUE(record.event.isSet());
        }
        EXPECT_EQ(file.overlappedResult(record, got, true), pfIoResult::complete);
        EXPECT_EQ(std::string(back, got), "89");
        EXPECT_EQ(pfPathAttributes(path.c_str()), pfPathKind::file);
        // The memory file counts as inside the temporary folder even though its held folder is not
        // on disk.
        EXPECT_TRUE(pfPathStaysInside(temp.path().c_str(), path.c_str()));
    }

    // A handle keeps the bytes it opened; the next open sees the new ones, or none.
    pfFileHandle open;
    ASSERT_TRUE(open.open(memory.c_str(), false));
    // Replacing the bytes while a handle is open must not change what that handle reads.
    pfPutMemoryFile(memory, "new");
    char back[16];
    uint32_t got = 0;
    ASSERT_TRUE(open.read(back, 16, got));
    EXPECT_EQ(std::string(back, got), bytes);
    pfFileHandle reopened;
    // The backslash spelling resolves to the same registered entry, so the reopened handle sees
    // the replacement bytes.
    ASSERT_TRUE(reopened.open((temp.path() + "\\held\\memory.bin").c_str(), false));
    ASSERT_TRUE(reopened.read(back, 16, got));
    EXPECT_EQ(std::string(back, got), "new");
    EXPECT_FALSE(pfPathStaysInside(temp.file("held/other").c_str(), memory.c_str()));
    const std::string escape = temp.file("held/../escape.bin");
    pfPutMemoryFile(escape, "x");
    // A registered path containing ".." is still judged by where it leads, so it is outside held
    // even though its text starts with it.
    EXPECT_FALSE(pfPathStaysInside(temp.file("held").c_str(), escape.c_str()));
    pfRemoveMemoryFile(escape);
    pfRemoveMemoryFile(memory);
    // After removal, both open and pfPathAttributes see nothing, even though a handle opened
    // earlier had read the entry.
    EXPECT_FALSE(reopened.open(memory.c_str(), false));
    EXPECT_EQ(pfPathAttributes(memory.c_str()), pfPathKind::missing);
}
