#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/core/vectorfast.h"

class pfBaseTexture;
class pfDevice;
class pfUnknown;
struct wsTextureRecord;

// The texture-creation queue. Device objects may only be touched on the window thread, but
// texture packs are read on the game thread: code holding a texture's file data (a DDS image)
// queues a creation request, and the renderer's step creates the textures before it draws. Each
// request has a ticket by which its requester asks whether it has been carried out, or cancels
// it; a delay holds a request back for that many processing passes. The queue also releases
// textures and other device objects that the game thread gave up.
//
// Requesters on any thread take only the request lock, to append. The render thread holds the
// processing lock for a whole pass and takes the request lock only to swap the incoming lists
// out; ticket queries and cancellation take the processing lock and then the request lock, so
// they see no pass half done and race no requester.
class wsTextureQueue {
public:
    wsTextureQueue();
    ~wsTextureQueue();
    wsTextureQueue(const wsTextureQueue&) = delete;
    wsTextureQueue& operator=(const wsTextureQueue&) = delete;

    // The device textures are made on, with a reference of the queue's own (renderer start-up);
    // detach drops it (shutdown).
    void attach(pfDevice* device);
    void detach();

    // Queues the creation of record's texture from data (a whole DDS image of size bytes, which
    // must stay valid until the request is done or cancelled) after delay passes. Returns the
    // request's ticket, never 0.
    uint32_t queueTextureCreate(wsTextureRecord* record, const void* data, uint32_t size,
                                uint32_t delay);
    // Queues the release of record's texture; the record lets go of it at once.
    void queueTextureRelease(wsTextureRecord* record);
    // Queues the release of one reference of any device object.
    void queueResourceRelease(pfUnknown* resource);

    // Ticket 0 is always done; any other is done once no request with it waits any more.
    bool isTextureRequestDone(uint32_t ticket);
    // Drops the waiting requests whose tickets lie in [first, last]; nothing when either is 0.
    void cancelTextureRequests(uint32_t first, uint32_t last);

    // Render thread: creates the textures whose delay has run out and releases what was given
    // up. Textures that cannot be created stay null. Delays count frame passes only: a pass
    // the renderer makes while it waits for a frame (framePass false) leaves them as they are.
    void processTextureQueue(bool framePass = true);
    // Whether requests came in since the last pass.
    bool hasIncoming() const { return incomingWaiting_.load(); }

    // While suspended, creation requests that come due are dropped instead of carried out.
    void setSuspended(bool suspended) { suspended_.store(suspended ? 1 : 0); }
    bool isSuspended() const { return suspended_.load() != 0; }

private:
    struct Request {
        wsTextureRecord* record = nullptr;
        pfBaseTexture* release = nullptr;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        uint32_t delay = 0;
        uint32_t ticket = 0;
    };

    void create(const Request& request);
    static void removeTickets(vectorfast<Request>& list, uint32_t first, uint32_t last);

    pfDevice* device_ = nullptr;
    std::mutex requestLock_;
    std::mutex processingLock_;
    vectorfast<Request> incoming_;
    vectorfast<pfUnknown*> incomingReleases_;
    vectorfast<Request> processed_;
    vectorfast<pfUnknown*> processedReleases_;
    vectorfast<Request> delayed_;
    std::atomic<uint8_t> suspended_{0};
    std::atomic<bool> incomingWaiting_{false};
    uint32_t nextTicket_ = 1;
};
