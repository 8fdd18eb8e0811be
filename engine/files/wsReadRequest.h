#pragma once

#include <atomic>
#include <cstdint>

class elFile;

// One asynchronous read. The loader reads the fields without the queue lock, so the two flags
// that change while it works are atomic.
struct wsReadRequest {
    wsReadRequest() = default;
    wsReadRequest(elFile* file, uint8_t* destination, int32_t count, bool chunked, int32_t id)
        : file(file), destination(destination), count(count), chunked(chunked), id(id) {}
    wsReadRequest(const wsReadRequest& other) { *this = other; }
    wsReadRequest& operator=(const wsReadRequest& other) {
        file = other.file;
        destination = other.destination;
        count = other.count;
        chunked = other.chunked;
        cancel.store(other.cancel.load());
        finished.store(other.finished.load());
        id = other.id;
        return *this;
    }

    elFile* file = nullptr;  // not reference-counted by the request
    uint8_t* destination = nullptr;
    int32_t count = 0;
    bool chunked = false;
    // Set by cancelRead while the loader works on the request.
    std::atomic<uint8_t> cancel{0};
    // Set by the loader once the request's completion is posted.
    std::atomic<uint8_t> finished{0};
    int32_t id = 0;
};

struct wsReadCompletion {
    int32_t id;
    int32_t result;
};
