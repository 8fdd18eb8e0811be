/*
 * Checks that overlapped reads on files opened for them run beside the caller and can be polled or
 * waited on. It also checks that the poll result agrees with the record's event at the moment a
 * read ends, and that cancelIo leaves no read running once it returns. Each test writes a
 * patterned file to a temporary folder, starts reads with readOverlapped, and collects them with
 * overlappedResult, using false to poll and true to wait.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/files/pfFile.h"
#include "tests/support/tempFolder.h"
#include "tests/support/watchdog.h"

namespace {

// The i / 251 term shifts the values every 251 bytes, so the bytes do not simply repeat every 256
// and a read from a wrong offset is unlikely to match by chance.
std::string pattern(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(pfFileOverlapped, ReadsCompleteBesideTheCallerAndCanBePolled) {
    Watchdog watchdog(60, "overlapped reads");
    TempFolder temp;
    const std::string bytes = pattern(300000);
    writeFile(temp.file("f"), bytes);
    pfFileHandle file;
    ASSERT_TRUE(file.open(temp.file("f").c_str(), true));
    std::string back(200000, '\0');
    pfOverlapped record;
    // 200000 bytes are asked for from offset 150000 of a 300000-byte file, so only 300000 - 150000
    // = 150000 arrive.
    record.offset = 150000;
    ASSERT_TRUE(file.readOverlapped(back.data(), 200000, record));
    uint32_t transferred = 0;
    pfIoResult result;
    // Passing false makes overlappedResult poll, and the loop spins until the read stops reporting
    // incomplete.
    while ((result = file.overlappedResult(record, transferred, false)) == pfIoResult::incomplete) {
    }
    ASSERT_EQ(result, pfIoResult::complete);
    EXPECT_TRUE(record.event.isSet());
    EXPECT_EQ(transferred, 150000u);  // short at the end of the file
    EXPECT_EQ(back.substr(0, 150000), bytes.substr(150000));

    // The same record is reused for a second read once the first has ended.
    record.offset = 1000;
    ASSERT_TRUE(file.readOverlapped(back.data(), 5000, record));
    EXPECT_EQ(file.overlappedResult(record, transferred, true), pfIoResult::complete);
    EXPECT_EQ(back.substr(0, 5000), bytes.substr(1000, 5000));
}

// A poll that reports a read ended finds its event set too, so a caller may poll and then wait
// on the event, or start the next read on the same record, without the two disagreeing.
TEST(pfFileOverlapped, PollAndEventAgreeTheMomentAReadEnds) {
    Watchdog watchdog(60, "overlapped poll");
    TempFolder temp;
    const std::string bytes = pattern(4096);
    writeFile(temp.file("f"), bytes);
    pfFileHandle file;
    ASSERT_TRUE(file.open(temp.file("f").c_str(), true));
    char back[64];
    pfOverlapped record;
    // Two thousand short reads give many chances to catch the poll and the event disagreeing.
    // Offsets cycle through 0 to 63 * 64 = 4032, and 4032 + 64 = 4096 is exactly the file length,
    // so every read is full.
    for (int read = 0; read < 2000; ++read) {
        record.offset = static_cast<uint64_t>(read % 64) * 64;
        ASSERT_TRUE(file.readOverlapped(back, sizeof back, record));
        uint32_t transferred = 0;
        pfIoResult result;
        while ((result = file.overlappedResult(record, transferred, false)) ==
               pfIoResult::incomplete) {
        }
        ASSERT_EQ(result, pfIoResult::complete) << "read " << read;
        ASSERT_TRUE(record.event.isSet()) << "read " << read;
        ASSERT_EQ(std::string(back, sizeof back), bytes.substr(record.offset, sizeof back));
    }
}

// Six handles each start a 1 MiB read. cancelIo on each must leave the record finished, so a poll
// without waiting already sees complete or aborted and the event set.
TEST(pfFileOverlapped, CancelEndsEveryReadBeforeItReturns) {
    Watchdog watchdog(60, "overlapped cancel");
    TempFolder temp;
    writeFile(temp.file("f"), pattern(1 << 20));
    constexpr int kFiles = 6;
    // Handles and records sit behind unique_ptr so that growing the vectors never moves an object
    // that an in-flight read refers to.
    std::vector<std::unique_ptr<pfFileHandle>> files;
    std::vector<std::unique_ptr<pfOverlapped>> records;
    // All buffers are made at full size before any read starts, so their data() pointers stay
    // fixed while reads write into them.
    std::vector<std::string> buffers(kFiles, std::string(1 << 20, '\0'));
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(std::make_unique<pfFileHandle>());
        records.push_back(std::make_unique<pfOverlapped>());
        ASSERT_TRUE(files[i]->open(temp.file("f").c_str(), true));
        ASSERT_TRUE(files[i]->readOverlapped(buffers[i].data(), 1 << 20, *records[i]));
    }
    for (int i = 0; i < kFiles; ++i) {
        files[i]->cancelIo();
        uint32_t transferred = 0;
        pfIoResult result = files[i]->overlappedResult(*records[i], transferred, false);
        // A read may finish before the cancel reaches it, so complete is as acceptable as aborted.
        EXPECT_TRUE(result == pfIoResult::complete || result == pfIoResult::aborted) << i;
        EXPECT_TRUE(records[i]->event.isSet());
        // The buffer may go now: no read touches it any more.
        buffers[i].clear();
        buffers[i].shrink_to_fit();
    }
}
