#include "engine/files/wsPackedFile.h"

#include <new>

#include "engine/core/elFileManager.h"

wsPackedFile::wsPackedFile(const wsZipReader* archive, const wsPackEntry* entry, bool forLoader)
    : forLoader_(forLoader) {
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
    return got > 0 ? got : -1;
}

void wsPackedFile::close() {
    reader_.reset();
    open_ = false;
    size_ = -1;
}
