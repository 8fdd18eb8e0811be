/*
 * Runs the line server. The game thread calls listen, stop, finish and sendLine. The server
 * thread's run loop waits for the start event, serves by selecting on the listening and client
 * sockets, and sets the idle event when stop ends serving. Received bytes pass through feed into
 * the receive buffer, and splitLines moves each CR-ended line into the locked queue that takeLines
 * empties. clientLock_ guards the client socket and the drop request that both threads share.
 */
#include "engine/tools/wsSimpleTCP.h"

#include <cstring>

// False when the thread did not start; listen then refuses, and stop and finish skip waiting and
// joining.
wsSimpleTCP::wsSimpleTCP() : wsThread(0) { started_ = start(false); }

wsSimpleTCP::~wsSimpleTCP() { finish(); }

bool wsSimpleTCP::listen(uint16_t port) {
    if (!started_ || finished_ || listenSocket_ != pfNoSocket || !pfSocketStartup()) return false;
    listenSocket_ = pfListenLoopback(port);
    if (listenSocket_ == pfNoSocket) {
        // Undoes this call's socket start-up when the socket cannot be opened.
        pfSocketCleanup();
        return false;
    }
    startEvent_.set();
    return true;
}

void wsSimpleTCP::stop() {
    if (listenSocket_ != pfNoSocket) {
        // The start signal is not taken back: a thread that has not yet woken for it wakes,
        // finds stop set and goes idle at once, so the wait below always ends.
        stop_ = 1;
        if (started_) idleEvent_.wait();
        closeClient();
        pfCloseSocket(listenSocket_);
        pfSocketCleanup();
    }
    // Reset even when not listening, so stopping twice or after a failed listen leaves the same
    // empty state.
    stop_ = 0;
    buffered_ = 0;
    listenSocket_ = pfNoSocket;
    closeClient();
    std::lock_guard<std::mutex> hold(lock_);
    lineCount_ = 0;
    lines_.clear();
}

void wsSimpleTCP::finish() {
    if (finished_) return;
    finished_ = true;
    // Set before stop, so the thread returns as soon as it next wakes.
    quit_ = 1;
    stop();
    if (!started_) return;
    // The thread sees quit only when its wait for the start signal ends.
    startEvent_.set();
    join();
}

bool wsSimpleTCP::sendLine(const char* text) {
    if (!text) return false;
    std::lock_guard<std::mutex> hold(clientLock_);
    const size_t length = std::strlen(text);
    if (clientSocket_ == pfNoSocket || dropClient_) return false;
    if (pfSend(clientSocket_, text, length) != int64_t(length)) {
        // The server thread closes it: a socket number closed here could be reused at once
        // under the server thread's select.
        dropClient_ = true;
        return false;
    }
    return true;
}

bool wsSimpleTCP::isConnected() {
    std::lock_guard<std::mutex> hold(clientLock_);
    return clientSocket_ != pfNoSocket && !dropClient_;
}

void wsSimpleTCP::closeClient() {
    std::lock_guard<std::mutex> hold(clientLock_);
    pfCloseSocket(clientSocket_);
    clientSocket_ = pfNoSocket;
    dropClient_ = false;
    buffered_ = 0;
}

void wsSimpleTCP::feed(const char* data, size_t size) {
    while (size > 0) {
        // splitLines always leaves fewer than kOverlongLine bytes, so each pass has at least 512
        // free bytes and the loop ends.
        const size_t room = kBufferSize - buffered_;
        const size_t taken = size < room ? size : room;
        std::memcpy(buffer_ + buffered_, data, taken);
        buffered_ += taken;
        data += taken;
        size -= taken;
        splitLines();
    }
}

void wsSimpleTCP::splitLines() {
    size_t start = 0;
    for (size_t i = 0; i < buffered_; ++i) {
        if (buffer_[i] != '\r') continue;
        size_t first = start;
        while (first < i && std::strchr("\t\n\r ", buffer_[first])) ++first;
        if (first < i) {
            std::lock_guard<std::mutex> hold(lock_);
            // A line beyond the cap is dropped, but start still moves past it.
            if (lines_.size() < kMaxQueuedLines) {
                lines_.emplace_back(buffer_ + first, i - first);
                ++lineCount_;
            }
        }
        start = i + 1;
    }
    const size_t rest = buffered_ - start;
    // closeClient has already set buffered_ to 0, so the return skips the move.
    if (rest >= kOverlongLine) {
        closeClient();
        return;
    }
    // The unfinished tail moves to the front of the buffer.
    std::memmove(buffer_, buffer_ + start, rest);
    buffered_ = rest;
}

std::vector<std::string> wsSimpleTCP::takeLines() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> taken;
    taken.swap(lines_);
    lineCount_ = 0;
    return taken;
}

int32_t wsSimpleTCP::getLineCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return lineCount_;
}

int wsSimpleTCP::run() {
    for (;;) {
        startEvent_.wait();
        // Checked after every wake; finish sets the start event so that this wait ends.
        if (quit_) return 0;
        serve();
        // Tells a waiting stop that serving has ended.
        idleEvent_.set();
    }
}

void wsSimpleTCP::serve() {
    while (!stop_) {
        pfSocket client;
        bool drop;
        {
            std::lock_guard<std::mutex> hold(clientLock_);
            // Copied under the lock, so the select runs without holding it.
            client = clientSocket_;
            drop = dropClient_;
        }
        if (drop) {
            // A drop requested by sendLine is carried out here, on the server thread.
            closeClient();
            continue;
        }
        pfSelectResult ready;
        // On a false result, the loop returns to recheck stop and the drop request.
        if (!pfSelect(listenSocket_, client, kSelectTimeoutMs, ready)) continue;
        if (ready.clientReadable) {
            // At most the buffer's free part, as it would take it.
            char received[kBufferSize];
            const int64_t got = pfRecv(client, received, kBufferSize - buffered_);
            // Zero or a negative count closes the client.
            if (got <= 0)
                closeClient();
            else
                feed(received, size_t(got));
        }
        if (ready.clientError) closeClient();
        if (ready.listenReadable) {
            const pfSocket accepted = pfAccept(listenSocket_);
            if (accepted != pfNoSocket) {
                // The previous client is closed before the newcomer is stored.
                closeClient();
                std::lock_guard<std::mutex> hold(clientLock_);
                clientSocket_ = accepted;
            }
        }
    }
}
