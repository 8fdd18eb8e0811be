#include "platform/kernel/pfSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

bool pfSocketStartup() { return true; }

void pfSocketCleanup() {}

pfSocket pfListenLoopback(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return pfNoSocket;
    int on = 1;
    // Lets the server bind its port again while connections from a previous run are still in
    // TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(port);
    // A backlog of 1: only one pending connection is queued at a time.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0) {
        close(s);
        return pfNoSocket;
    }
    return s;
}

bool pfSocketName(pfSocket s, uint32_t& address, uint16_t& port) {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    if (s < 0 || getsockname(s, reinterpret_cast<sockaddr*>(&name), &length) != 0 ||
        name.sin_family != AF_INET)
        return false;
    address = ntohl(name.sin_addr.s_addr);
    port = ntohs(name.sin_port);
    return true;
}

uint16_t pfSocketPort(pfSocket s) {
    uint32_t address = 0;
    uint16_t port = 0;
    return pfSocketName(s, address, port) ? port : 0;
}

pfSocket pfConnectLoopback(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return pfNoSocket;
    sockaddr_in address = loopback(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return pfNoSocket;
    }
    return s;
}

pfSocket pfAccept(pfSocket listening) {
    if (listening < 0) return pfNoSocket;
    int s = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    return s < 0 ? pfNoSocket : s;
}

bool pfSelect(pfSocket listening, pfSocket client, uint32_t timeoutMs, pfSelectResult& result) {
    result = {};
    fd_set readable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    int highest = -1;
    for (pfSocket s : {listening, client}) {
        // Descriptors at or above FD_SETSIZE cannot go in an fd_set and are skipped, so their
        // results stay false; with both skipped, select only sleeps for the timeout.
        if (s < 0 || s >= FD_SETSIZE) continue;
        FD_SET(s, &readable);
        if (s > highest) highest = s;
    }
    if (client >= 0 && client < FD_SETSIZE) FD_SET(client, &failed);
    // For example, 1500 ms becomes 1 s and 500000 µs.
    timeval timeout{static_cast<time_t>(timeoutMs / 1000),
                    static_cast<suseconds_t>(timeoutMs % 1000 * 1000)};
    if (select(highest + 1, &readable, nullptr, &failed, &timeout) < 0) return false;
    if (listening >= 0 && listening < FD_SETSIZE)
        result.listenReadable = FD_ISSET(listening, &readable);
    if (client >= 0 && client < FD_SETSIZE) {
        result.clientReadable = FD_ISSET(client, &readable);
        result.clientError = FD_ISSET(client, &failed);
    }
    return true;
}

int64_t pfRecv(pfSocket s, void* buffer, size_t size) {
    if (s < 0) return -1;
    ssize_t got;
    do {
        // No flags: this blocks until data arrives or the peer closes, and only an interrupted
        // call is retried.
        got = recv(s, buffer, size, 0);
    } while (got < 0 && errno == EINTR);
    return got;
}

int64_t pfSend(pfSocket s, const void* data, size_t size) {
    if (s < 0) return -1;
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a closed peer into -1 with EPIPE instead of SIGPIPE; MSG_DONTWAIT
        // returns a short count or -1 with EAGAIN instead of blocking.
        sent = send(s, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void pfCloseSocket(pfSocket s) {
    if (s >= 0) close(s);
}
