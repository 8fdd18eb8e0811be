#include <gtest/gtest.h>

#include "engine/core/elLoadFailure.h"
#include "tests/support/loadFailureLog.h"
#include "tests/support/memoryFileManager.h"

// A file is named once, with the reason of its first failure, whatever the case or separators
// of the path it is asked for by.
TEST(elLoadFailure, EachFileIsNamedOnceWithItsFirstReason) {
    LoadFailureLog log;
    elReportLoadFailure("graphics/a.bdae", "missing");
    elReportLoadFailure("GRAPHICS\\A.BDAE", "cut short");
    elReportLoadFailure("graphics/b.bdae", "cut short");
    EXPECT_EQ(log.take(), LoadFailureLog::line("graphics/a.bdae", "missing") +
                              LoadFailureLog::line("graphics/b.bdae", "cut short"));
}

// A file that could not be read is missing unless the file manager has it.
TEST(elLoadFailure, AnUnreadableFileIsMissingOrDamaged) {
    MemoryFileManager files;
    files.add("strings/tokens.dat", "x");
    LoadFailureLog log;
    elReportUnreadableFile("strings/tokens.dat");
    elReportUnreadableFile("strings/menu/us.str");
    EXPECT_EQ(log.take(), LoadFailureLog::line("strings/tokens.dat",
                                               "could not be read (cut short or damaged)") +
                              LoadFailureLog::line("strings/menu/us.str", "missing"));
}
