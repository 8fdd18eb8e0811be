/*
 * Runs reads through the file manager's loader thread. queueRead hands an elFile and a buffer to
 * the loader and returns an id, and the game thread polls that id until it leaves queued and
 * inFlight. Until packs are mounted no loader runs, so every fixture mounts first. GateFile holds
 * the loader inside a read until the test sets its release event, so a test can cancel, queue more
 * or shut down at a known moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/pfEvent.h"
#include "tests/engine/files/packFixture.h"
#include "tests/support/watchdog.h"

namespace {

// A file whose reads wait at a gate the test opens, so a test knows the loader is inside it.
class GateFile : public elFile {
public:
    bool isOpen() override { return true; }
    int32_t read(void* buffer, int32_t count) override {
        // Tells the waiting test that the loader is now inside this read, before it blocks on
        // release.
        entered.set();
        release.wait();
        // At most 1000 bytes per call, so a chunked read of 1 << 20 bytes takes many calls and has
        // chunk boundaries where a cancel can stop it.
        int32_t take = count < 1000 ? count : 1000;
        memset(buffer, 'g', static_cast<size_t>(take));
        reads.fetch_add(1);
        return take;
    }
    void close() override {}
    int32_t size() override { return 1 << 20; }

    pfEvent entered{false, false};
    pfEvent release{true, false};
    // Atomic because the loader thread adds to the count while the test thread reads it.
    std::atomic<int> reads{0};
};

class Loader : public FileManagerFixture {
protected:
    void mount(const std::vector<PackFile>& files) {
        data.writePack(0, files);
        ASSERT_TRUE(manager.mountPacks());
    }
    int32_t finish(int32_t id) {
        for (;;) {
            int32_t result = manager.pollRead(id);
            // Any other result is final, and the poll that returns it also collects it, so the
            // same id polls as inFlight afterwards.
            if (result != elReadResult::queued && result != elReadResult::inFlight) return result;
            std::this_thread::yield();
        }
    }
    Watchdog watchdog{60, "loader"};
};

}  // namespace

TEST_F(Loader, WholeFilesArriveAndEachResultIsCollectedOnce) {
    const std::string big = textBytes(300000, 1), small = noiseBytes(5000, 2);
    mount({{"big", big, elPackMethod::deflated}, {"small", small, elPackMethod::stored}});
    writeFile(data.path("loose.bin"), small);
    struct Case {
        const char* path;
        const std::string* bytes;
        bool chunked;
    };
    // One deflated pack entry read in chunks, one stored entry read whole, and a loose file
    // reached through the raw: prefix.
    for (const Case& c : {Case{"big", &big, true}, Case{"small", &small, false},
                          Case{"raw:loose.bin", &small, true}}) {
        SCOPED_TRACE(c.path);
        elSSP<elFile> file;
        manager.openFile(file, c.path, false);
        std::string target(c.bytes->size(), '\0');
        int32_t id = manager.queueRead(file.get(), target.data(),
                                       static_cast<int32_t>(target.size()), c.chunked);
        EXPECT_EQ(finish(id), elReadResult::done);
        EXPECT_EQ(target, *c.bytes);
        EXPECT_EQ(manager.pollRead(id), elReadResult::inFlight);
    }
    EXPECT_EQ(manager.pollRead(-1), elReadResult::invalid);
    // The last batch counts as loading until the loader takes the next one.
    EXPECT_TRUE(manager.isLoading());
}

TEST_F(Loader, GameThreadReadsTheSamePackWhileTheLoaderReads) {
    // The two threads read through the pack's two readers, which share nothing.
    const std::string big = textBytes(3000000, 3), other = noiseBytes(400000, 4);
    mount({{"big", big, elPackMethod::deflated}, {"other", other, elPackMethod::stored}});
    elSSP<elFile> file;
    manager.openFile(file, "big", false);
    std::string target(big.size(), '\0');
    int32_t id =
        manager.queueRead(file.get(), target.data(), static_cast<int32_t>(big.size()), true);
    int32_t result = elReadResult::queued;
    // At least three game-thread reads, and more until the load ends. The test result <= inFlight
    // treats both queued and inFlight as pending, which relies on those two being the lowest
    // result values.
    for (int round = 0; round < 3 || result <= elReadResult::inFlight; ++round) {
        EXPECT_EQ(readAll("other", true, 30000), other);
        if (result <= elReadResult::inFlight) result = manager.pollRead(id);
    }
    EXPECT_EQ(result, elReadResult::done);
    EXPECT_EQ(target, big);
}

TEST_F(Loader, ReadsPastTheEndEndShortInsteadOfSpinning) {
    mount({{"packed", "twelve bytes"}});
    writeFile(data.path("loose"), "ten bytes!");
    // Each source holds fewer than the 100 bytes asked for, and the missing ones do not open at
    // all, so every request, chunked or not, must end as shortRead.
    for (const char* path : {"packed", "raw:loose", "missing", "raw:missing"}) {
        for (bool chunked : {true, false}) {
            SCOPED_TRACE(std::string(path) + (chunked ? " chunked" : ""));
            elSSP<elFile> file;
            manager.openFile(file, path, false);
            std::string target(100, '\0');
            int32_t id = manager.queueRead(file.get(), target.data(), 100, chunked);
            EXPECT_EQ(finish(id), elReadResult::shortRead);
        }
    }
}

TEST_F(Loader, CancelWhileQueuedDropsTheRequest) {
    // Before the mount no loader runs, so requests stay queued.
    GateFile file;
    char target[10];
    // Both requests wait in the queue. Cancelling the first removes it, so its id polls as
    // inFlight while the second keeps the manager loading.
    int32_t first = manager.queueRead(&file, target, 10, false);
    int32_t second = manager.queueRead(&file, target, 10, false);
    EXPECT_EQ(manager.pollRead(first), elReadResult::queued);
    EXPECT_TRUE(manager.cancelRead(first));
    EXPECT_EQ(manager.pollRead(first), elReadResult::inFlight);
    EXPECT_TRUE(manager.isLoading());
    // Set before the mount so the loader's single read for the second request passes straight
    // through; reads == 1 shows the cancelled request was never read.
    file.release.set();
    mount({{"a", "a"}});
    EXPECT_EQ(finish(second), elReadResult::done);
    EXPECT_EQ(file.reads.load(), 1);
}

TEST_F(Loader, CancelInFlightStopsBetweenChunks) {
    mount({{"a", "a"}});
    GateFile file;
    std::string target(1 << 20, '\0');
    int32_t id = manager.queueRead(&file, target.data(), 1 << 20, true);
    // Waiting here puts the cancel inside the first 1000-byte chunk. The cancel returns false, the
    // loader finishes that chunk ('g' lands at the start of target) and then ends with cancelled.
    file.entered.wait();
    EXPECT_FALSE(manager.cancelRead(id, true));
    file.release.set();
    EXPECT_EQ(finish(id), elReadResult::cancelled);
    EXPECT_EQ(file.reads.load(), 1);
    EXPECT_EQ(target[0], 'g');

    // Waiting cancel: consumes the result. A request queued while the loader is busy is taken
    // by the next batch.
    GateFile slow;
    int32_t waited = manager.queueRead(&slow, target.data(), 1 << 20, true);
    slow.entered.wait();
    char small[10];
    GateFile quick;
    quick.release.set();
    int32_t later = manager.queueRead(&quick, small, 10, false);
    // The release comes 20 ms later, so cancelRead(waited) must wait for the loader to leave the
    // slow read. It then returns true, having already taken the result.
    std::thread opener([&slow] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slow.release.set();
    });
    EXPECT_TRUE(manager.cancelRead(waited));
    opener.join();
    EXPECT_EQ(manager.pollRead(waited), elReadResult::inFlight);
    EXPECT_EQ(finish(later), elReadResult::done);
    // Its result already collected: a waiting cancel returns at once.
    EXPECT_TRUE(manager.cancelRead(later));
}

TEST_F(Loader, ShutdownFinishesTheBatchInProgress) {
    mount({{"a", "a"}});
    GateFile file;
    char target[10];
    int32_t id = manager.queueRead(&file, target, 10, false);
    file.entered.wait();
    std::thread opener([&file] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        file.release.set();
    });
    // Called while the loader is held inside the read. Once the opener frees it, the batch still
    // completes as done.
    manager.shutdownFiles();
    opener.join();
    EXPECT_EQ(manager.pollRead(id), elReadResult::done);
}
