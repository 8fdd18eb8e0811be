/*
 * Reports each failed file once. A path becomes a key in lower case with '/' separators, and keys
 * are kept in a set under a mutex. A report line is written only when its key is new.
 * elForgetLoadFailures empties the set.
 */
#include "engine/core/elLoadFailure.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/elFileManager.h"

namespace {

struct Reported {
    std::mutex lock;
    std::set<std::string> paths;
};

// Never destroyed: threads that outlive the statics (the audio workers) may still report.
Reported& reported() {
    static Reported* files = new Reported;
    return *files;
}

std::string keyOf(const char* path) {
    std::string key = path;
    for (char& c : key)
        c = c == '\\' ? '/' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void elReportLoadFailure(const char* path, const char* reason) {
    if (path == nullptr) return;
    Reported& files = reported();
    std::lock_guard<std::mutex> hold(files.lock);
    // insert returns false in second for a key already present, which keeps repeated failures
    // quiet.
    if (!files.paths.insert(keyOf(path)).second) return;
    std::fprintf(stderr, "Kestavo: could not load %s: %s\n", path, reason ? reason : "");
}

void elReportUnreadableFile(const char* path) {
    elFileManager* files = elFileManager::getInstance();
    const bool present = files && path && files->fileExists(path);
    elReportLoadFailure(path, present ? "could not be read (cut short or damaged)" : "missing");
}

void elForgetLoadFailures() {
    Reported& files = reported();
    std::lock_guard<std::mutex> hold(files.lock);
    files.paths.clear();
}
