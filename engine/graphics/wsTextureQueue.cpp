/*
 * Collects texture creations and releases from any thread and carries them out later on the device
 * in processTextureQueue. Queue calls only append to the incoming lists under requestLock_. A
 * processing pass swaps those lists out, merges in the requests held back by a delay, then creates
 * textures, releases resources and keeps still-delayed requests for the next pass. Creation
 * requests carry tickets that callers can poll with isTextureRequestDone or drop by range with
 * cancelTextureRequests. Wherever both locks are taken, processingLock_ is taken first.
 */
#include "engine/graphics/wsTextureQueue.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/wsTextureRecord.h"
#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfTextureLoader.h"

namespace {

constexpr uint32_t kReservedRequests = 2048;
constexpr uint32_t kReservedDelayed = 512;

// Header words the queue reads itself; the rest of the image goes to the loader, which checks
// it whole.
constexpr uint32_t kDdsHeaderBytes = 128;
constexpr uint32_t kDdsMipCountAt = 28;
constexpr uint32_t kDdsCaps2At = 112;
constexpr uint32_t kDdsCubeMap = 0x200;

uint32_t word(const uint8_t* data, uint32_t at) {
    uint32_t value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
}

}  // namespace

wsTextureQueue::wsTextureQueue() {
    incoming_.reserve(kReservedRequests);
    incomingReleases_.reserve(kReservedRequests);
    processed_.reserve(kReservedRequests);
    processedReleases_.reserve(kReservedRequests);
    delayed_.reserve(kReservedDelayed);
}

wsTextureQueue::~wsTextureQueue() { detach(); }

// The new device is referenced before the old one is released, so attaching the device already
// held does not release it first.
void wsTextureQueue::attach(pfDevice* device) {
    if (device) device->addRef();
    detach();
    device_ = device;
}

void wsTextureQueue::detach() { pfSafeRelease(device_); }

// Returns a ticket, never 0, for isTextureRequestDone and cancelTextureRequests. Only the data
// pointer is stored, so the bytes must stay valid until the request is processed or cancelled.
uint32_t wsTextureQueue::queueTextureCreate(wsTextureRecord* record, const void* data,
                                            uint32_t size, uint32_t delay) {
    std::lock_guard<std::mutex> guard(requestLock_);
    const uint32_t ticket = nextTicket_;
    // Ticket 0 means "no request": skip it when the count wraps.
    nextTicket_ = nextTicket_ == UINT32_MAX ? 1 : nextTicket_ + 1;
    incoming_.push_back(
        Request{record, nullptr, static_cast<const uint8_t*>(data), size, delay, ticket});
    incomingWaiting_.store(true);
    return ticket;
}

void wsTextureQueue::queueTextureRelease(wsTextureRecord* record) {
    if (record == nullptr) return;
    // The texture leaves the record at once, so the record holds none while its release waits.
    // Release requests have ticket 0, which no cancel range includes.
    pfBaseTexture* texture = record->texture.exchange(nullptr);
    std::lock_guard<std::mutex> guard(requestLock_);
    incoming_.push_back(Request{record, texture, nullptr, 0, 0, 0});
    incomingWaiting_.store(true);
}

void wsTextureQueue::queueResourceRelease(pfUnknown* resource) {
    if (resource == nullptr) return;
    std::lock_guard<std::mutex> guard(requestLock_);
    incomingReleases_.push_back(resource);
    incomingWaiting_.store(true);
}

// A request counts as done once it is in neither the incoming nor the delayed list. Holding
// processingLock_ stops this check from running mid-pass, when requests sit only in the processed
// list and would look done too early.
bool wsTextureQueue::isTextureRequestDone(uint32_t ticket) {
    if (ticket == 0) return true;
    std::lock_guard<std::mutex> processing(processingLock_);
    std::lock_guard<std::mutex> requests(requestLock_);
    auto waits = [ticket](const Request& request) { return request.ticket == ticket; };
    return std::none_of(incoming_.begin(), incoming_.end(), waits) &&
           std::none_of(delayed_.begin(), delayed_.end(), waits);
}

void wsTextureQueue::removeTickets(vectorfast<Request>& list, uint32_t first, uint32_t last) {
    auto end = std::remove_if(list.begin(), list.end(), [first, last](const Request& request) {
        return request.ticket >= first && request.ticket <= last;
    });
    list.erase(end, list.end());
}

// Removes every waiting request whose ticket lies in first..last inclusive; a range that starts or
// ends at 0 is ignored.
void wsTextureQueue::cancelTextureRequests(uint32_t first, uint32_t last) {
    if (first == 0 || last == 0) return;
    std::lock_guard<std::mutex> processing(processingLock_);
    std::lock_guard<std::mutex> requests(requestLock_);
    removeTickets(delayed_, first, last);
    removeTickets(incoming_, first, last);
}

void wsTextureQueue::processTextureQueue(bool framePass) {
    std::lock_guard<std::mutex> processing(processingLock_);
    {
        std::lock_guard<std::mutex> requests(requestLock_);
        processed_.swap(incoming_);
        processedReleases_.swap(incomingReleases_);
        incomingWaiting_.store(false);
    }
    // A newer request for a record supersedes its delayed one, which keeps only what it
    // releases.
    for (const Request& request : processed_) {
        for (Request& waiting : delayed_) {
            if (waiting.record == request.record) {
                waiting.data = nullptr;
                waiting.delay = 0;
            }
        }
    }
    // Delayed requests run after the new ones in the same pass.
    processed_.insert(processed_.end(), delayed_.begin(), delayed_.end());
    delayed_.clear();

    // A delayed request counts down only on frame passes: a delay of 2 is kept through the first
    // two frame passes and created on the third. A due create is skipped while the queue is
    // suspended, and it is not kept. A superseded delayed request with nothing to release is
    // dropped.
    for (Request& request : processed_) {
        if (request.delay > 0) {
            if (framePass) --request.delay;
            delayed_.push_back(request);
        } else if (request.data) {
            if (!request.release && !isSuspended()) create(request);
        } else if (request.release) {
            pfSafeRelease(request.release);
        }
    }
    for (pfUnknown*& resource : processedReleases_) pfSafeRelease(resource);
    processed_.clear();
    processedReleases_.clear();
}

// Data under 128 bytes creates nothing, so the record ends with no texture. Otherwise the header's
// cube-map bit picks a cube texture, or else a plain one with the header's mip count, where 0 is
// read as 1. A failed load also leaves the record with no texture.
void wsTextureQueue::create(const Request& request) {
    if (!device_ || !request.record) return;
    pfBaseTexture* made = nullptr;
    if (request.size >= kDdsHeaderBytes) {
        const uint32_t mipCount = word(request.data, kDdsMipCountAt);
        if (word(request.data, kDdsCaps2At) & kDdsCubeMap) {
            pfCubeTexture* cube = nullptr;
            if (!pfFailed(pfCreateCubeTextureFromFileInMemory(device_, request.data, request.size,
                                                              &cube)))
                made = cube;
        } else {
            pfTexture* texture = nullptr;
            if (!pfFailed(pfCreateTextureFromFileInMemoryEx(
                    device_, request.data, request.size, pfFileSize, pfFileSize,
                    mipCount ? mipCount : 1, 0, pfFormat::unknown, pfPool::managed, 0, 0, 0,
                    nullptr, &texture)))
                made = texture;
        }
    }
    // A second creation for one record replaces the first texture instead of leaking it.
    if (pfBaseTexture* previous = request.record->texture.exchange(made)) previous->release();
}
