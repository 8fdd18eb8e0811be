/*
 * Reads one pack entry through a private copy of its pack's zip reader, so each file keeps its own
 * place in the entry. The constructor alone decides whether the file is open and what its size is.
 * read passes bytes through, turns the end of the data and every failure into -1, and reports a
 * failed CRC-32 check by path and pack file name.
 */
#include "engine/files/wsPackedFile.h"

#include <new>

#include "engine/core/elFileManager.h"
#include "engine/core/elLoadFailure.h"
#include "engine/files/wsFileManager.h"

wsPackedFile::wsPackedFile(const wsZipReader* archive, const wsPackEntry* entry, bool forLoader,
                           const char* path, int32_t packNumber)
    : path_(path), packNumber_(packNumber), forLoader_(forLoader) {
    // Backslashes become forward slashes so the path in a load-failure report always uses one
    // separator.
    for (char& c : path_) {
        if (c == '\\') c = '/';
    }
    // Sizes are 32-bit: a larger entry does not open.
    if (!archive || !entry || entry->uncompressedSize > INT32_MAX) return;
    reader_.reset(new (std::nothrow) wsZipReader(*archive));
    if (!reader_ || !reader_->openEntry(*entry)) {
        reader_.reset();
        return;
    }
    open_ = true;
    size_ = static_cast<int32_t>(entry->uncompressedSize);
}

int32_t wsPackedFile::read(void* buffer, int32_t count) {
    if (!open_ || count <= 0) return 0;
    elFileManager* manager = elFileManager::getInstance();
    if (manager && manager->isReadBlocked()) return -1;
    int32_t got = reader_->readEntry(buffer, static_cast<uint32_t>(count));
    if (got == wsZipEntryStream::kChecksumMismatch) {
        const std::string reason = "its bytes fail their CRC-32 check in " +
                                   wsFileManager::packFileName(packNumber_, "zip");
        elReportLoadFailure(path_.c_str(), reason.c_str());
    }
    // A kChecksumMismatch result is reported above and then leaves as -1, like the end of the
    // data.
    return got > 0 ? got : -1;
}

void wsPackedFile::close() {
    reader_.reset();
    open_ = false;
    size_ = -1;
}
