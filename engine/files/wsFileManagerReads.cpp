// The file manager's asynchronous reads (the loader thread) and its per-frame load queue.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/files/elResourceFileInstanceBase.h"
#include "engine/files/wsFileManager.h"

namespace {

// Removes only the first element equal to value, reporting whether there was one.
template <typename T>
bool eraseValue(vectorfast<T>& list, const T& value) {
    auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

// Ids start at 1 and only grow, so they stay clear of the negative values pollRead rejects. The
// request goes in under queueLock_, and the event then wakes the loader.
int32_t wsFileManager::queueRead(elFile* file, void* destination, int32_t count, bool chunked) {
    int32_t id = nextRequestId_++;
    {
        std::lock_guard<pfRecursiveLock> lock(queueLock_);
        pending_.emplace_back(file, static_cast<uint8_t*>(destination), count, chunked, id);
    }
    loaderEvent_.set();
    return id;
}

int32_t wsFileManager::pollRead(int32_t id) {
    if (id < 0) return elReadResult::invalid;
    {
        // A finished result is handed out once: it is erased here, so a second poll of the same id
        // finds it in neither list.
        std::lock_guard<pfRecursiveLock> lock(completionLock_);
        for (auto it = completions_.begin(); it != completions_.end(); ++it) {
            if (it->id == id) {
                int32_t result = it->result;
                completions_.erase(it);
                return result;
            }
        }
    }
    std::lock_guard<pfRecursiveLock> lock(queueLock_);
    for (const wsReadRequest& request : pending_) {
        if (request.id == id) return elReadResult::queued;
    }
    // An id found in neither list is reported in flight, which covers a request the loader has
    // taken into its batch.
    return elReadResult::inFlight;
}

bool wsFileManager::cancelRead(int32_t id, bool noWait) {
    {
        std::lock_guard<pfRecursiveLock> lock(queueLock_);
        // A request still pending is dropped before the loader ever sees it.
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->id == id) {
                pending_.erase(it);
                return true;
            }
        }
        for (wsReadRequest& request : batch_) {
            // A request in the current batch only gets its flag set: a chunked read stops at its
            // next chunk, a single read runs to its end.
            if (request.id == id) request.cancel.store(1);
        }
    }
    if (noWait) return false;
    // Wait until the loader is done with the request, then consume its result. A request the
    // loader no longer holds (its result already collected, or an unknown id) ends the wait
    // at once.
    for (;;) {
        bool working = false;
        {
            std::lock_guard<pfRecursiveLock> lock(queueLock_);
            for (const wsReadRequest& request : batch_) {
                if (request.id == id && !request.finished.load()) working = true;
            }
        }
        if (!working) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::lock_guard<pfRecursiveLock> lock(completionLock_);
    for (auto it = completions_.begin(); it != completions_.end(); ++it) {
        if (it->id == id) {
            completions_.erase(it);
            break;
        }
    }
    return true;
}

bool wsFileManager::isLoading() {
    std::lock_guard<pfRecursiveLock> lock(queueLock_);
    return !pending_.empty() || !batch_.empty();
}

void wsFileManager::readRequest(wsReadRequest& request, int32_t& result) {
    int32_t done = 0;
    uint8_t* target = request.destination;
    // Chunked reads go in 65536-byte steps, checking the cancel flag between them: 150000 bytes
    // arrive as 65536, 65536 and 18928.
    if (request.chunked) {
        while (done < request.count && !request.cancel.load()) {
            int32_t got = request.file->read(target, std::min(request.count - done, kChunkBytes));
            // Nothing more arrives after an empty read (a loose file at its end) or an error.
            if (got <= 0) break;
            done += got;
            target += got;
        }
    } else {
        int32_t got = request.file->read(target, request.count);
        if (got > 0) done = got;
    }
    // Cancellation wins even when every byte arrived; otherwise anything short of count, such as
    // 60 of 100 bytes, is a short read.
    if (request.cancel.load()) {
        result = elReadResult::cancelled;
    } else {
        result = done == request.count ? elReadResult::done : elReadResult::shortRead;
    }
}

int wsFileManager::loaderRun() {
    for (;;) {
        loaderEvent_.wait();
        // The quit flag is looked at only after a wake, so stopLoader sets the event after the
        // flag; requests still pending then are never read.
        if (loaderQuit_.load()) return 0;
        {
            std::lock_guard<pfRecursiveLock> lock(queueLock_);
            // The previous batch stays in batch_ until this next wake, where cancelRead and
            // isLoading still see it; the swap leaves pending_ empty for new requests.
            batch_.clear();
            batch_.swap(pending_);
        }
        // The batch list changes only here, so it is walked without the lock; cancelRead
        // touches nothing but the atomic flags meanwhile.
        for (wsReadRequest& request : batch_) {
            int32_t result = elReadResult::shortRead;
            readRequest(request, result);
            {
                std::lock_guard<pfRecursiveLock> lock(completionLock_);
                completions_.push_back({request.id, result});
            }
            // Set only after the completion is stored, so cancelRead's wait ends only once there
            // is a result for it to erase.
            request.finished.store(1);
        }
    }
}

void wsFileManager::stopLoader() {
    if (!loaderStarted_) return;
    loaderQuit_.store(1);
    loaderEvent_.set();
    join();
    loaderStarted_ = false;
}

void wsFileManager::addToLoadQueue(elResourceFileInstanceBase* resource) {
    (iterating_ ? deferredAdditions_ : loadQueue_).push_back(resource);
}

void wsFileManager::removeFromLoadQueue(elResourceFileInstanceBase* resource) {
    // Both pointers are cleared so the next pump neither waits on nor starts a removed resource.
    if (current_ == resource) current_ = nullptr;
    if (priority_ == resource) priority_ = nullptr;
    if (std::find(loadQueue_.begin(), loadQueue_.end(), resource) != loadQueue_.end()) {
        // During a pump the erase waits until the pass ends, keeping the positions the loop walks
        // unchanged.
        if (iterating_) {
            deferredRemovals_.push_back(resource);
        } else {
            eraseValue(loadQueue_, resource);
        }
    } else {
        // A resource not in the queue may be waiting to join it, so it is taken out of the
        // additions instead.
        eraseValue(deferredAdditions_, resource);
    }
}

void wsFileManager::pumpLoadQueue() {
    iterating_ = true;
    for (size_t i = 0; i < loadQueue_.size(); ++i) loadQueue_[i]->updateLoad();
    iterating_ = false;
    for (elResourceFileInstanceBase* added : deferredAdditions_) loadQueue_.push_back(added);
    deferredAdditions_.clear();
    for (elResourceFileInstanceBase* removed : deferredRemovals_) eraseValue(loadQueue_, removed);
    deferredRemovals_.clear();
    if (priority_) {
        // The priority resource is taken out wherever it stands and put at the front, so it is
        // never in the queue twice.
        eraseValue(loadQueue_, priority_);
        loadQueue_.insert(loadQueue_.begin(), priority_);
        priority_ = nullptr;
    }
    // Only one resource loads at a time: a new one starts only once current_ is cleared, and it is
    // the front of the queue, the priority resource when one was set. It stays in the queue after
    // it starts.
    if (!current_ && !loadQueue_.empty()) {
        current_ = loadQueue_.front();
        current_->startLoad();
    }
}
