/*
 * Maps engine paths to loose files under the data directory (paths starting "raw:") or to files in
 * the mounted data packs, and mounts those packs. mountPacks finds the data directory by probing
 * for vfs.zip, then mounts pack numbers 10 down to 0, so packs_ holds the highest first and a
 * lookup returns the highest-numbered pack's copy of a path. Synchronous opens read through a
 * pack's readerA, the others through its readerB. A missing or damaged patch pack is skipped; a
 * failure on pack 0, or any zip that will not open, unmounts every pack and sets errorText_.
 */
#include "engine/files/wsFileManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/elLoadFailure.h"
#include "engine/files/wsPackIndex.h"
#include "engine/files/wsPackedFile.h"
#include "engine/files/wsZipReader.h"
#include "platform/files/pfFolders.h"

namespace {

constexpr const char* kRawPrefix = "raw:";
constexpr size_t kRawPrefixLength = 4;
constexpr size_t kAsyncPathLength = 127;
// A patch pack whose index is damaged is left out, as a missing one is, but named.
constexpr const char* kSkippedPackText = "damaged or cut short; the patch pack is skipped";

// Copies at most limit characters of path.
void copyCut(char* target, const char* path, size_t limit) {
    // target needs room for limit + 1 bytes: a 200-character path with limit 128 keeps its first
    // 128 characters and gets its terminator at target[128].
    size_t length = strnlen(path, limit);
    memcpy(target, path, length);
    target[length] = '\0';
}

bool hasRawPrefix(const char* path) {
    // The match ignores case, so "RAW:" counts; a path shorter than four characters fails at its
    // terminator, which matches no prefix character, so nothing past it is read.
    for (size_t i = 0; i < kRawPrefixLength; ++i) {
        if (tolower(static_cast<unsigned char>(path[i])) != kRawPrefix[i]) return false;
    }
    return true;
}

// A loose path may not climb out of the data directory: no absolute path, no ".." component.
bool staysBelow(const char* path) {
    if (path[0] == '\\') return false;
    for (const char* p = path; *p;) {
        const char* end = strchr(p, '\\');
        size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
        // Only a component of exactly two dots is refused: "a\..\b" fails, while "..." or "a..b"
        // pass; empty components from doubled separators are stepped over.
        if (length == 2 && p[0] == '.' && p[1] == '.') return false;
        p += length;
        if (*p) ++p;
    }
    return true;
}

}  // namespace

void wsFileManager::create() {
    if (!getInstance()) new (std::nothrow) wsFileManager;
}

wsFileManager::wsFileManager() : wsThread(2) {}

wsFileManager::~wsFileManager() { shutdownFiles(); }

wsFileManager::PreparedPath wsFileManager::preparePath(const char* path) {
    PreparedPath prepared;
    // The prefix is tested on the caller's text and stripped before the copy, so the 128-character
    // cut applies to what follows it.
    prepared.loose = hasRawPrefix(path);
    copyCut(prepared.text, prepared.loose ? path + kRawPrefixLength : path, kPathLength);
    normalisePath(prepared.text);
    return prepared;
}

void wsFileManager::normalisePath(char* path) {
    for (char* p = path; *p; ++p) {
        if (*p == '/') *p = '\\';
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    }
}

bool wsFileManager::looseFilePath(const char* path, std::string& full) const {
    // Before a data directory is found, or for a path with a ".." component or a leading '\',
    // there is no loose path at all.
    if (dataDirectory_.empty() || !staysBelow(path)) return false;
    full = dataDirectory_ + path;
    // Links inside the data directory may not lead out of it either.
    return pfPathStaysInside(dataDirectory_.c_str(), full.c_str());
}

bool wsFileManager::findDataDirectory() {
    std::string current = pfCurrentDirectory();
    if (!current.empty() && (current.back() == '\\' || current.back() == '/')) current.pop_back();
    // The build folder is tried before the current directory itself; the first whose vfs.zip opens
    // becomes the data directory, ending in '\'.
    for (const char* folder : {"\\Data\\Target\\HostWs\\", "\\"}) {
        std::string candidate = current + folder;
        wsRawFile probe(false, (candidate + "vfs.zip").c_str());
        if (probe.isOpen()) {
            dataDirectory_ = candidate;
            return true;
        }
    }
    return false;
}

std::string wsFileManager::packFileName(int32_t number, const char* extension) {
    char name[16];
    // Pack 0 carries no number; the others get two lowercase hex digits, so 3 gives "vfs03.bin"
    // and 10 gives "vfs0a.zip".
    if (number == 0)
        snprintf(name, sizeof name, "vfs.%s", extension);
    else
        snprintf(name, sizeof name, "vfs%02x.%s", number, extension);
    return name;
}

bool wsFileManager::mountPack(int32_t number, bool& skipped) {
    const std::string header = dataDirectory_ + packFileName(number, "dat");
    const std::string body = dataDirectory_ + packFileName(number, "bin");
    skipped = false;
    auto* index = new (std::nothrow) wsPackIndex;
    const char* damaged = nullptr;
    // load sets damaged to header.c_str() or body.c_str() for a file that is there but unusable
    // and leaves it null for a missing file, so the pointer comparison below picks the extension
    // to name.
    if (!index || !index->load(header.c_str(), body.c_str(), &damaged)) {
        delete index;
        // A damaged index is named: the file that is there but cannot be used.
        const std::string damagedName =
            damaged ? packFileName(number, damaged == header.c_str() ? "dat" : "bin") : "";
        // Patch packs are optional: a missing one is skipped silently, a damaged one is reported,
        // and either way the mount goes on. Pack 0 is required, so its failure ends the mount.
        if (number > 0) {
            if (damaged) elReportLoadFailure(damagedName.c_str(), kSkippedPackText);
            skipped = true;
            return true;
        }
        errorText_ = damaged ? "Failed to read data pack index " + damagedName +
                                   ": it is damaged or cut short!"
                             : kNoPackText;
        return false;
    }
    wsDataPack pack;
    pack.index = index;
    pack.number = number;
    std::string zipPath = dataDirectory_ + packFileName(number, "zip");
    pack.readerA = openZipReader(zipPath.c_str());
    // The second reader is only opened once the first has, so testing readerB covers both
    // failures; a zip failure fails the whole mount even for a patch pack.
    pack.readerB = pack.readerA ? openZipReader(zipPath.c_str()) : nullptr;
    if (!pack.readerB) {
        closeZipReader(pack.readerA);
        delete index;
        errorText_ = kBadZipText;
        return false;
    }
    packs_.push_back(pack);
    return true;
}

bool wsFileManager::mountPacks() {
    errorText_.clear();
    if (!findDataDirectory()) {
        errorText_ = kNoPackText;
        return false;
    }
    unmountPacks();
    for (int32_t number = kHighestPack; number >= 0; --number) {
        bool skipped = false;
        // The packs mounted so far are released, so a failed mount leaves none of this pass
        // behind.
        if (!mountPack(number, skipped)) {
            unmountPacks();
            return false;
        }
    }
    // The loader thread starts once; clearing loaderQuit_ first keeps a thread started again after
    // stopLoader from leaving at its first wake.
    if (!loaderStarted_) {
        loaderQuit_.store(0);
        loaderStarted_ = start(false);
    }
    return true;
}

void wsFileManager::unmountPacks() {
    for (wsDataPack& pack : packs_) {
        closeZipReader(pack.readerB);
        closeZipReader(pack.readerA);
        delete pack.index;
    }
    packs_.clear();
}

void wsFileManager::shutdownFiles() {
    // The loader stops first so no queued read is still going through a pack's reader while the
    // packs are released.
    stopLoader();
    unmountPacks();
}

const wsPackEntry* wsFileManager::findPackedEntry(const char* path,
                                                  const wsDataPack** pack) const {
    // The first pack holding the path wins, and packs_ runs highest number first, so a patch
    // pack's copy hides pack 0's. pack is only written when it is not null.
    for (const wsDataPack& candidate : packs_) {
        if (const wsPackEntry* entry = candidate.index->find(path)) {
            if (pack) *pack = &candidate;
            return entry;
        }
    }
    return nullptr;
}

void wsFileManager::openFile(elSSP<elFile>& holder, const char* path, bool synchronous) {
    PreparedPath prepared = preparePath(path);
    // A loose path that would leave the data directory still gets a raw file, built with a null
    // path in place of the full one.
    if (prepared.loose) {
        std::string full;
        bool allowed = looseFilePath(prepared.text, full);
        holder = new (std::nothrow) wsRawFile(false, allowed ? full.c_str() : nullptr);
        return;
    }
    if (packs_.empty()) {
        holder.release();
        return;
    }
    const wsDataPack* pack = nullptr;
    const wsPackEntry* entry = findPackedEntry(prepared.text, &pack);
    // Synchronous opens use readerA and the others readerB, keeping the game thread and the loader
    // thread on separate readers. A path found in no pack still yields a packed file, with null
    // reader and entry and pack number 0.
    const wsZipReader* reader = pack ? (synchronous ? pack->readerA : pack->readerB) : nullptr;
    holder = new (std::nothrow)
        wsPackedFile(reader, entry, !synchronous, prepared.text, pack ? pack->number : 0);
}

void wsFileManager::openRawFileAsync(elSSP<wsRawFile>& holder, const char* path) {
    // Unlike openFile, no "raw:" prefix is stripped here and the cut is 127 characters.
    char text[kAsyncPathLength + 1];
    copyCut(text, path, kAsyncPathLength);
    normalisePath(text);
    std::string full;
    bool allowed = looseFilePath(text, full);
    holder = new (std::nothrow) wsRawFile(true, allowed ? full.c_str() : nullptr);
}

void wsFileManager::listPacks(vectorfast<int32_t>& packs) {
    packs.clear();
    for (const wsDataPack& pack : packs_) packs.push_back(pack.number);
}

bool wsFileManager::fileExists(const char* path) {
    PreparedPath prepared = preparePath(path);
    if (prepared.loose) {
        std::string full;
        // Anything the platform reports as present counts, not only a regular file.
        return looseFilePath(prepared.text, full) &&
               pfPathAttributes(full.c_str()) != pfPathKind::missing;
    }
    return findPackedEntry(prepared.text, nullptr) != nullptr;
}

int32_t wsFileManager::fileSize(const char* path) {
    PreparedPath prepared = preparePath(path);
    if (prepared.loose) {
        // A loose file that does not open has size 0, as the file itself reports.
        std::string full;
        if (!looseFilePath(prepared.text, full)) return 0;
        wsRawFile file(false, full.c_str());
        return file.size();
    }
    const wsPackEntry* entry = findPackedEntry(prepared.text, nullptr);
    // A packed file that is absent, or larger than INT32_MAX bytes, gives -1, whereas a loose file
    // that does not open gives 0.
    if (!entry || entry->uncompressedSize > INT32_MAX) return -1;
    return static_cast<int32_t>(entry->uncompressedSize);
}

void wsFileManager::listDirectory(const char* path, vectorfast<const char*>& names) {
    names.clear();
    // Each pack appends its own children, so a name present in several packs is listed once per
    // pack; the names point into the pack indexes and last only while they stay mounted.
    for (const wsDataPack& pack : packs_) pack.index->listChildren(path, names);
}
