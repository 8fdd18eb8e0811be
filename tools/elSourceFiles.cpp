/*
 * Reads source folders and files for the data tools, reporting failures as text instead of
 * throwing. Listings use std::filesystem with error codes and classify each entry by what it
 * names. Files are read with C stdio through a unique_ptr that closes them on every return path.
 */
#include "tools/elSourceFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePointer = std::unique_ptr<FILE, FileCloser>;

FilePointer openForReading(const std::string& path, std::string& error) {
    FilePointer file(fopen(path.c_str(), "rb"));
    // errno still holds the reason from the failed fopen here.
    if (!file) error = "cannot read " + path + ": " + strerror(errno);
    return file;
}

// The kind of what an entry names. False for something that cannot be looked at, except a link
// that names nothing, which reads as "not found".
bool entryType(const fs::directory_entry& entry, fs::file_type& type, std::string& error) {
    std::error_code failure;
    fs::file_status status = entry.status(failure);
    // status follows links, so a dangling link fails with no_such_file_or_directory. That case
    // becomes not_found and is left out of the listing, while any other failure, such as a link
    // loop, stops the listing.
    if (failure && failure != std::errc::no_such_file_or_directory) {
        error = entry.path().string() +
                (failure == std::errc::too_many_symbolic_link_levels ? ": a link loop ("
                                                                     : ": cannot be looked at (") +
                failure.message() + ")";
        return false;
    }
    type = failure ? fs::file_type::not_found : status.type();
    return true;
}

}  // namespace

bool elListFolder(const std::string& folder, bool recursive, elFolderListing& listing,
                  std::string& error) {
    listing = {};
    std::error_code failure;
    // A folder that cannot be opened sets failure here, so the loop never runs and the check after
    // it reports the folder.
    fs::recursive_directory_iterator it(folder, failure), end;
    for (; !failure && it != end; it.increment(failure)) {
        fs::file_type type;
        if (!entryType(*it, type, error)) return false;
        std::string relative = it->path().lexically_relative(folder).generic_string();
        if (type == fs::file_type::regular) listing.files.push_back(relative);
        if (type == fs::file_type::directory) listing.folders.push_back(relative);
        // Without recursive, each entry's descent is cancelled before the next increment, so only
        // the folder's own entries are listed.
        if (!recursive) it.disable_recursion_pending();
    }
    if (failure) {
        error = "cannot list " + folder + ": " + failure.message();
        return false;
    }
    // Sorted byte-wise, so the order does not depend on how the file system returns entries.
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    return true;
}

bool elReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    FilePointer file = openForReading(path, error);
    if (!file) return false;
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, got);
    if (ferror(file.get())) {
        error = "cannot read " + path + ": " + strerror(errno);
        // A read error leaves bytes empty, so a false result never comes with partial content.
        bytes.clear();
        return false;
    }
    return true;
}

bool elCanReadFile(const std::string& path, std::string& error) {
    return openForReading(path, error) != nullptr;
}
