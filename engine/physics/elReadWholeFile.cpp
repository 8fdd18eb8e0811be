#include "engine/physics/elReadWholeFile.h"

#include "engine/core/elFileManager.h"

bool readWholeFile(const char* path, vectorfast<uint8_t>& bytes) {
    bytes.clear();
    elFileManager* files = elFileManager::getInstance();
    if (files == nullptr) return false;
    elSSP<elFile> file;
    files->openFile(file, path, true);
    if (!file || !file->isOpen()) return false;
    const int32_t size = file->size();
    if (size <= 0) {
        file->close();
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    int32_t done = 0;
    while (done < size) {
        const int32_t got = file->read(bytes.data() + done, size - done);
        if (got <= 0) break;
        done += got;
    }
    file->close();
    if (done != size) bytes.clear();
    return done == size;
}
