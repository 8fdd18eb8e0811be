/*
 * Opens a file, sizes an image to it and queues one whole-file read with the file manager. poll
 * reports the read's state and drops the file once the read ends. cancel, or a new start, drops
 * any earlier read first.
 */
#include "engine/files/wsQueuedFileRead.h"

#include "engine/core/elFileManager.h"

bool wsQueuedFileRead::start(const char* path) {
    // A second start abandons the first read and frees its image before anything new is held.
    cancel();
    elFileManager* files = elFileManager::getInstance();
    if (files == nullptr) return false;
    files->openFile(file_, path, false);
    if (!file_ || !file_->isOpen()) {
        file_.release();
        return false;
    }
    fileSize_ = file_->size();
    if (fileSize_ < 0 || !image_.allocate(static_cast<size_t>(fileSize_))) {
        file_.release();
        return false;
    }
    request_ = files->queueRead(file_.get(), image_.data(), fileSize_, true);
    return true;
}

int32_t wsQueuedFileRead::poll() {
    elFileManager* files = elFileManager::getInstance();
    if (request_ == -1 || files == nullptr) return elReadResult::invalid;
    const int32_t result = files->pollRead(request_);
    if (result == elReadResult::done || result == elReadResult::shortRead ||
        result == elReadResult::cancelled) {
        request_ = -1;
        file_.release();
    }
    return result;
}

void wsQueuedFileRead::cancel() {
    if (request_ != -1) {
        if (elFileManager* files = elFileManager::getInstance()) files->cancelRead(request_);
        request_ = -1;
    }
    file_.release();
    image_.release();
}
