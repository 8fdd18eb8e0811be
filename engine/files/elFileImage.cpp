/*
 * Allocates and frees the whole-file buffer, and fills it by reading a file through the file
 * manager in chunks until the file's reported size is reached.
 */
#include "engine/files/elFileImage.h"

#include <new>

#include "engine/core/elFile.h"
#include "engine/core/elFileManager.h"

bool elFileImage::allocate(size_t size) {
    release();
    // One byte at least, so that an empty file still has a block to point at.
    bytes_.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes_) return false;
    size_ = size;
    return true;
}

void elFileImage::release() {
    bytes_.reset();
    size_ = 0;
}

bool readFileImage(const char* path, elFileImage& image) {
    image.release();
    elFileManager* files = elFileManager::getInstance();
    if (files == nullptr) return false;
    elSSP<elFile> file;
    files->openFile(file, path, true);
    if (!file || !file->isOpen()) return false;
    const int32_t size = file->size();
    // A negative size is rejected before the cast, which would otherwise turn -1 into a huge
    // size_t.
    if (size < 0 || !image.allocate(static_cast<size_t>(size))) {
        file->close();
        return false;
    }
    int32_t done = 0;
    // A read may return fewer bytes than asked: a 100-byte file read as 60 then 40 ends with done
    // at 100. A read of 0 or less stops early, and the image is then emptied.
    while (done < size) {
        const int32_t got = file->read(image.data() + done, size - done);
        if (got <= 0) break;
        done += got;
    }
    file->close();
    if (done != size) image.release();
    return done == size;
}
