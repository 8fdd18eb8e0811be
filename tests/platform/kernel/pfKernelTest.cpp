/*
 * Tests kernel-level helpers one at a time: hooks that make the next counter query or thread
 * creation fail, the data folder chosen from XDG_DATA_HOME or HOME, paths written with
 * backslashes, the single-instance lock and its folder fallbacks, file time against calendar time,
 * the message box hook, UTF-8 and UTF-16 conversion, and result code names. Several tests change
 * the environment with setenv, which stays changed for the tests that follow. The lock tests point
 * the runtime folder at a temporary folder before taking the lock.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/kernel/pfClock.h"
#include "platform/files/pfFolders.h"
#include "platform/kernel/pfInstanceLock.h"
#include "platform/kernel/pfMessageBox.h"
#include "platform/kernel/pfResult.h"
#include "platform/kernel/pfTestHooks.h"
#include "platform/kernel/pfText.h"
#include "platform/kernel/pfThread.h"
#include "platform/kernel/pfTime.h"
#include "tests/support/filePermissions.h"
#include "tests/support/scopedEnvironment.h"
#include "tests/support/tempFolder.h"

TEST(pfClock, CounterFailureHookFailsOnce) {
    int64_t frequency = 0;
    // The hook counts down: with one failure asked for, the first query fails and the second
    // succeeds with a positive frequency.
    pfTestHooks::counterFailures = 1;
    EXPECT_FALSE(pfQueryCounterFrequency(frequency));
    EXPECT_TRUE(pfQueryCounterFrequency(frequency));
    EXPECT_GT(frequency, 0);
}

TEST(pfThread, CreationFailureHook) {
    // One creation failure is asked for: start returns false and the object stays unstarted.
    pfTestHooks::threadCreationFailures = 1;
    pfThread thread;
    EXPECT_FALSE(thread.start([](void*) { return 0; }, nullptr, false));
    EXPECT_FALSE(thread.isStarted());
}

TEST(pfFolders, AppDataFolderFollowsXdgThenHome) {
    std::string folder;
    setenv("XDG_DATA_HOME", "/srv/data/", 1);
    ASSERT_TRUE(pfAppDataFolder(folder));
    // The trailing slash is dropped.
    EXPECT_EQ(folder, "/srv/data");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/pilot", 1);
    ASSERT_TRUE(pfAppDataFolder(folder));
    // A relative XDG_DATA_HOME is not used, so the folder falls back to HOME plus .local/share.
    EXPECT_EQ(folder, "/home/pilot/.local/share");
}

TEST(pfFolders, EnginePathsUseBackslashes) {
    TempFolder temp;
    std::string nested = temp.path() + "\\Varnel";
    // The nested path uses a backslash separator, yet it names the same folder that the slash form
    // checks below.
    EXPECT_EQ(pfPathAttributes(nested.c_str()), pfPathKind::missing);
    EXPECT_TRUE(pfCreateDirectory(nested.c_str()));
    // A second create of an existing folder fails.
    EXPECT_FALSE(pfCreateDirectory(nested.c_str()));
    EXPECT_EQ(pfPathAttributes((temp.path() + "/Varnel").c_str()), pfPathKind::directory);
    writeFile(temp.file("Varnel/save.bin"), "x");
    EXPECT_EQ(pfPathAttributes((nested + "\\save.bin").c_str()), pfPathKind::file);
}

TEST(pfInstanceLock, SecondHolderIsRefusedInAPrivateFolder) {
    TempFolder temp;
    setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
    ASSERT_EQ(pfAcquireInstanceLock("VARNEL"), pfInstanceLockResult::acquired);
    // A second open of the same lock file conflicts even inside one process.
    EXPECT_EQ(pfAcquireInstanceLock("VARNEL"), pfInstanceLockResult::heldElsewhere);
}

TEST(pfInstanceLock, SharedRuntimeFolderFallsBackToTheDataFolder) {
    TempFolder runtime;
    TempFolder data;
    // Mode 0777 makes the runtime folder shared, so the lock goes to a subfolder of the data
    // folder instead.
    chmod(runtime.path().c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // A fresh account may not have its data folder yet: it is made on the way.
    setenv("XDG_DATA_HOME", data.file("local/share").c_str(), 1);
    ASSERT_EQ(pfAcquireInstanceLock("VARNEL"), pfInstanceLockResult::acquired);
    EXPECT_EQ(pfAcquireInstanceLock("VARNEL"), pfInstanceLockResult::heldElsewhere);
    // Nothing is left in the shared runtime folder.
    EXPECT_EQ(pfPathAttributes(runtime.file("VARNEL.lock").c_str()), pfPathKind::missing);
    EXPECT_EQ(pfPathAttributes(data.file("local/share/Varnel/VARNEL.lock").c_str()),
              pfPathKind::file);
}

// With no runtime folder and a data folder that cannot be written, the lock falls back on a
// folder of the user's own under the temporary folder, made private, and refuses one that is not.
TEST(pfInstanceLock, WithoutRuntimeOrDataFolderItFallsBackOnAPrivateTemporaryFolder) {
    // The private fallback folder is named after the lock name, a dash and the user id.
    const std::string own = "VARNEL-" + std::to_string(getuid());
    struct Case {
        const char* name;
        bool dataFolderReadOnly;  // else it cannot even be made
        bool ownFolderShared;
        pfInstanceLockResult expected;
    };
    for (const Case& c : {Case{"data folder cannot be made", false, false,
                               pfInstanceLockResult::acquired},
                          Case{"data folder read-only", true, false, pfInstanceLockResult::acquired},
                          Case{"fallback writable by others", false, true,
                               pfInstanceLockResult::unavailable}}) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        ScopedEnvironment environment;
        environment.remove("XDG_RUNTIME_DIR");
        environment.set("TMPDIR", temp.file("tmp"));
        mkdir(temp.file("tmp").c_str(), 0777);
        if (c.dataFolderReadOnly) {
            mkdir(temp.file("share").c_str(), 0700);
            // Mode 0500 takes write permission away from the app's data subfolder, so the lock
            // file cannot be made there.
            mkdir(temp.file("share/Varnel").c_str(), 0500);
            environment.set("XDG_DATA_HOME", temp.file("share"));
        } else {
            // A plain file stands where a folder is needed, so the data folder cannot be made
            // under it.
            writeFile(temp.file("file"), "");
            environment.set("XDG_DATA_HOME", temp.file("file/share"));
        }
        if (c.ownFolderShared) {
            // mkdir applies the umask, so chmod is what makes the folder 0777.
            mkdir(temp.file("tmp/" + own).c_str(), 0777);
            chmod(temp.file("tmp/" + own).c_str(), 0777);
        }
        pfInstanceLockResult first, second;
        {
            FilePermissionsEnforced permissions;
            // The read-only cases rely on permission checks, so the test stops unless they are in
            // force.
            ASSERT_TRUE(permissions.active());
            first = pfAcquireInstanceLock("VARNEL");
            second = pfAcquireInstanceLock("VARNEL");
        }
        EXPECT_EQ(first, c.expected);
        if (c.expected == pfInstanceLockResult::acquired) {
            EXPECT_EQ(second, pfInstanceLockResult::heldElsewhere);
            struct stat info;
            ASSERT_EQ(lstat(temp.file("tmp/" + own).c_str(), &info), 0);
            // The fallback folder is made private, mode 0700.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_EQ(pfPathAttributes(temp.file("tmp/" + own + "/VARNEL.lock").c_str()),
                      pfPathKind::file);
        } else {
            EXPECT_EQ(pfPathAttributes(temp.file("tmp/" + own + "/VARNEL.lock").c_str()),
                      pfPathKind::missing);
        }
    }
}

TEST(pfInstanceLock, DyingHolderReleasesTheLock) {
    TempFolder temp;
    setenv("XDG_RUNTIME_DIR", temp.path().c_str(), 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        char taken = pfAcquireInstanceLock("VARNEL") == pfInstanceLockResult::acquired ? 1 : 0;
        if (write(ready[1], &taken, 1) != 1) _exit(1);
        for (;;) pause();
    }
    // The parent closes its write end, so the read returns 0 rather than blocking if the child
    // dies without writing.
    close(ready[1]);
    char taken = 0;
    ssize_t got = read(ready[0], &taken, 1);
    close(ready[0]);
    // Tried while the child holds the lock.
    pfInstanceLockResult whileHeld = pfAcquireInstanceLock("VARNEL");
    // Killed outright: nothing of the holder's own runs, the kernel drops the lock.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // The asserts come after kill and waitpid, so a failed assert cannot return while the child is
    // still paused.
    ASSERT_EQ(got, 1);
    ASSERT_EQ(taken, 1);
    EXPECT_EQ(whileHeld, pfInstanceLockResult::heldElsewhere);
    EXPECT_EQ(pfAcquireInstanceLock("VARNEL"), pfInstanceLockResult::acquired);
}

TEST(pfTime, FileTimeAndCalendarAgree) {
    // 2024-01-01 00:00:00.250 UTC
    uint64_t unixSeconds = 1704067200;
    // File time counts 100 ns ticks, 10000000 per second, from its own epoch. 2500000 ticks are
    // 0.25 s, read back as 250 milliseconds.
    pfOverrideSystemFileTime(pfFileTimeOfUnixEpoch + unixSeconds * 10000000ull + 2500000);
    pfSystemTime now;
    pfGetSystemTime(now);
    // An override of 0 goes back to the real clock, whose time must be later than the overridden
    // one.
    pfOverrideSystemFileTime(0);
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.milliseconds, 250);
    EXPECT_GT(pfGetSystemFileTime(), pfFileTimeOfUnixEpoch + unixSeconds * 10000000ull);
}

TEST(pfMessageBox, HookReceivesTextAndCaption) {
    std::string seen;
    pfSetMessageBoxHook(
        [&](const char* text, const char* caption) { seen = std::string(caption) + "|" + text; });
    testing::internal::CaptureStderr();
    pfShowMessageBox("Failed to find data packfile!", "Kestavo", pfMessageIcon::error);
    std::string err = testing::internal::GetCapturedStderr();
    // An empty function clears the hook.
    pfSetMessageBoxHook({});
    EXPECT_EQ(seen, "Kestavo|Failed to find data packfile!");
    // The text goes to stderr as well as to the hook.
    EXPECT_NE(err.find("Failed to find data packfile!"), std::string::npos);
}

TEST(pfText, Utf8RoundTripAndMalformedBytes) {
    std::string text = "J\xC3\xBCrgen \xE6\x97\xA5 \xF0\x9F\x9A\x80";
    std::u16string wide = pfUtf8ToUtf16(text);
    EXPECT_EQ(wide, u"J\u00FCrgen \u65E5 \U0001F680");
    EXPECT_EQ(pfUtf16ToUtf8(wide), text);
    // Malformed input gives U+FFFD: a lead byte cut off at the end gives one, a stray 0xFF gives
    // one and the following b is kept, and a three-byte sequence cut after two bytes gives two.
    EXPECT_EQ(pfUtf8ToUtf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(pfUtf8ToUtf16(std::string("\xFF") + "b"), u"\uFFFDb");
    EXPECT_EQ(pfUtf8ToUtf16("\xE6\x97"), u"\uFFFD\uFFFD");
}

TEST(pfResult, NamesOfKnownAndUnknownCodes) {
    EXPECT_STREQ(pfResultName(pfResults::deviceLost), "D3DERR_DEVICELOST");
    // A code with no name reads as Unknown.
    EXPECT_STREQ(pfResultName(12345), "Unknown");
}
