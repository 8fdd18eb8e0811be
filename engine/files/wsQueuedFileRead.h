#pragma once

#include <cstdint>

#include "engine/core/elFile.h"
#include "engine/core/elSSP.h"
#include "engine/files/elFileImage.h"

// One read of a whole file on the file manager's loader thread, into a block of the file's size:
// the way a resource on the load queue takes its file. Game thread only. Dropping the read (or
// the object) while the loader still works on it waits until the loader has let go of the block.
class wsQueuedFileRead {
public:
    wsQueuedFileRead() = default;
    ~wsQueuedFileRead() { cancel(); }
    wsQueuedFileRead(const wsQueuedFileRead&) = delete;
    wsQueuedFileRead& operator=(const wsQueuedFileRead&) = delete;

    // Opens path for the loader thread and queues the read of all of it. False, holding
    // nothing, when there is no file manager, the file does not open or its size cannot be held.
    bool start(const char* path);
    // The read's elReadResult. Once it has ended (done, short or cancelled) the file is dropped
    // and the read is no longer active; the image stays.
    int32_t poll();
    // True from start until the read has ended or was cancelled.
    bool isActive() const { return request_ != -1; }
    // The file's size as it was opened.
    int32_t fileSize() const { return fileSize_; }
    elFileImage& image() { return image_; }
    // Stops an outstanding read, drops the file and frees the image.
    void cancel();

private:
    elSSP<elFile> file_;
    int32_t request_ = -1;
    int32_t fileSize_ = 0;
    elFileImage image_;
};
