#pragma once

#include <cstddef>
#include <cstdint>

// TCP sockets as the live-edit line server uses them. A socket is a small integer; -1 is none.
// Listening is only ever on the loopback address: the tool on the same machine may connect,
// nothing from outside can. Sends never raise a signal and never block: a send the peer cannot
// take at once comes back short.
using pfSocket = int32_t;
constexpr pfSocket pfNoSocket = -1;

// The socket library's start and end; nothing to do on this platform, kept for the callers'
// pairing.
bool pfSocketStartup();
void pfSocketCleanup();

// A socket listening on 127.0.0.1 at port (0 lets the system choose), or pfNoSocket.
pfSocket pfListenLoopback(uint16_t port);
// The IPv4 address (host order) and port a socket is bound to; false when it is not bound.
bool pfSocketName(pfSocket socket, uint32_t& address, uint16_t& port);
// The port a socket is bound to; 0 when it is not bound.
uint16_t pfSocketPort(pfSocket socket);
// A connection to 127.0.0.1 at port, or pfNoSocket (tests play the editing tool with it).
pfSocket pfConnectLoopback(uint16_t port);
// The next pending connection, or pfNoSocket.
pfSocket pfAccept(pfSocket listening);

// What a select found.
struct pfSelectResult {
    bool listenReadable = false;
    bool clientReadable = false;
    bool clientError = false;
};
// Waits up to timeoutMs for the listening socket to have a connection or the client to have
// data, and watches the client for errors; either may be pfNoSocket. False on a select error.
bool pfSelect(pfSocket listening, pfSocket client, uint32_t timeoutMs, pfSelectResult& result);

// Bytes received (0 when the peer closed), or -1 on an error.
int64_t pfRecv(pfSocket socket, void* buffer, size_t size);
// Bytes sent, or -1 on an error (a closed peer included); never blocks and never signals.
int64_t pfSend(pfSocket socket, const void* data, size_t size);
void pfCloseSocket(pfSocket socket);
