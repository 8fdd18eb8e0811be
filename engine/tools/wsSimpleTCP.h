#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/wsThread.h"
#include "platform/kernel/pfEvent.h"
#include "platform/kernel/pfSocket.h"

// The live-edit line server: one connected tool sends text lines, each ended by a carriage
// return, and reads the game's replies. The server thread starts with the object and waits for
// its start signal, which only listen gives; the game never listens, so in the game nothing is
// ever received. Listening is on the loopback address only, one client at a time (a newcomer
// replaces it). Received lines wait in a capped queue for whoever takes them.
class wsSimpleTCP : public wsThread {
public:
    static constexpr size_t kBufferSize = 4096;
    // A line still without its carriage return at this many bytes closes the client.
    static constexpr size_t kOverlongLine = 3585;
    // Lines beyond this many waiting are dropped.
    static constexpr size_t kMaxQueuedLines = 1024;
    static constexpr uint32_t kSelectTimeoutMs = 30;

    // Starts the server thread (below normal priority); it waits for a start signal.
    wsSimpleTCP();
    // finish.
    ~wsSimpleTCP() override;
    wsSimpleTCP(const wsSimpleTCP&) = delete;
    wsSimpleTCP& operator=(const wsSimpleTCP&) = delete;

    // Opens the listening socket on 127.0.0.1 at port (0: the system chooses) and starts
    // serving; false when it is already listening or the socket could not be opened.
    bool listen(uint16_t port);
    // Ends serving (the thread goes idle), closes both sockets and empties the queue.
    void stop();
    // stop, then the thread is told to end, woken and joined. Safe to call again.
    void finish();

    // The whole text in one send, which never blocks: false without a client or text; a short
    // or failed send closes the client.
    bool sendLine(const char* text);

    // Received bytes, cut into lines: a CR ends a line; leading tab, LF, CR and space are
    // skipped; empty lines are dropped; a line that grows to kOverlongLine bytes without its CR
    // closes the client. The server thread hands what it receives here.
    void feed(const char* data, size_t size);
    // The queued lines, oldest first; the queue and its count start again.
    std::vector<std::string> takeLines();
    int32_t getLineCount();

    bool isListening() const { return listenSocket_ != pfNoSocket; }
    bool isConnected();
    // The listening port; 0 when not listening.
    uint16_t port() const { return pfSocketPort(listenSocket_); }

    int run() override;

private:
    void serve();
    void splitLines();
    // Closes the client and empties the receive buffer; on the thread that owns the buffer (the
    // server thread, or the caller of feed and stop while the server is idle).
    void closeClient();

    std::mutex lock_;  // the line queue
    pfEvent idleEvent_{false, false};
    pfEvent startEvent_{false, false};
    // Written only while the thread is idle.
    pfSocket listenSocket_ = pfNoSocket;
    // Accepted and closed by the server thread, written to by the game thread: guarded.
    std::mutex clientLock_;
    pfSocket clientSocket_ = pfNoSocket;
    // A failed send asks the server thread to close the client.
    bool dropClient_ = false;
    int32_t lineCount_ = 0;
    std::vector<std::string> lines_;
    char buffer_[kBufferSize];
    size_t buffered_ = 0;
    std::atomic<uint8_t> quit_{0};
    std::atomic<uint8_t> stop_{0};
    bool started_ = false;
    bool finished_ = false;
};
