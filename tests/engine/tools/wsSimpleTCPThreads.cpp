// The line server with a real connection on the loopback address, as a tool on the same machine
// would use it: the game itself never listens.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/tools/wsSimpleTCP.h"
#include "platform/kernel/pfSocket.h"

namespace {

using Lines = std::vector<std::string>;

// Waits up to ten seconds for the test to hold.
template <typename Test>
bool eventually(Test test) {
    // Polls every 5 ms and gives up after ten seconds, so a hung server fails the test instead of
    // blocking it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!test()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Keeps draining until count lines have arrived or time runs out. It returns whatever it gathered,
// so a failed comparison shows the partial lines.
Lines collect(wsSimpleTCP& server, size_t count) {
    Lines lines;
    eventually([&] {
        for (std::string& line : server.takeLines()) lines.push_back(line);
        return lines.size() >= count;
    });
    return lines;
}

// A TCP read may return only part of the data, so it loops. It stops when the connection closes
// (0) or on an error (below 0).
std::string receive(pfSocket socket, size_t count) {
    std::string got;
    char buffer[256];
    while (got.size() < count) {
        const int64_t n = pfRecv(socket, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    return got;
}

}  // namespace

TEST(LineServerConnection, ALoopbackToolSendsLinesAndReadsReplies) {
    wsSimpleTCP server;
    // Port 0 lets the system choose a free port, which port() then reports.
    ASSERT_TRUE(server.listen(0));
    EXPECT_TRUE(server.isListening());
    EXPECT_FALSE(server.listen(0)) << "one listening socket";
    const uint16_t port = server.port();
    ASSERT_NE(port, 0);

    pfSocket tool = pfConnectLoopback(port);
    ASSERT_NE(tool, pfNoSocket);
    ASSERT_TRUE(eventually([&] { return server.isConnected(); }));
    // The first send ends one line with CRLF and starts a second line, which the next send
    // finishes.
    const std::string packet = "GETLINKS\r\nSET one b 2";
    ASSERT_EQ(pfSend(tool, packet.data(), packet.size()), int64_t(packet.size()));
    ASSERT_EQ(pfSend(tool, ".5\r", 3), 3);
    EXPECT_EQ(collect(server, 2), (Lines{"GETLINKS", "SET one b 2.5"}));

    EXPECT_TRUE(server.sendLine("one two \r\n;"));
    // sendLine passes its bytes through unchanged: all 11 of them, the CRLF and ';' included.
    EXPECT_EQ(receive(tool, 11), "one two \r\n;");

    // A newcomer replaces the first tool, whose connection ends.
    pfSocket second = pfConnectLoopback(port);
    ASSERT_NE(second, pfNoSocket);
    char byte;
    // A read of 0 bytes means the server closed this connection in an orderly way.
    EXPECT_EQ(pfRecv(tool, &byte, 1), 0) << "closed by the server";
    pfSend(second, "NEXT\r", 5);
    EXPECT_EQ(collect(server, 1), (Lines{"NEXT"}));
    pfCloseSocket(tool);

    // The tool goes away: sends fail without a signal and the server notices.
    pfCloseSocket(second);
    // The first sends after the peer closes may still succeed, so it keeps sending until the
    // server marks itself disconnected.
    EXPECT_TRUE(eventually([&] {
        server.sendLine("late\r\n;");
        return !server.isConnected();
    }));
    EXPECT_FALSE(server.sendLine("later\r\n;"));

    server.stop();
    EXPECT_FALSE(server.isListening());
    // After stop the port no longer accepts connections.
    EXPECT_EQ(pfConnectLoopback(port), pfNoSocket) << "nothing listens any more";
    server.finish();
    EXPECT_TRUE(server.hasEnded());
}

TEST(LineServerConnection, AnOverlongLineClosesTheClient) {
    wsSimpleTCP server;
    ASSERT_TRUE(server.listen(0));
    pfSocket tool = pfConnectLoopback(server.port());
    ASSERT_NE(tool, pfNoSocket);
    const std::string overlong(wsSimpleTCP::kOverlongLine, 'x');
    // An overlong line from a real client makes the server close the connection; no line is
    // queued.
    ASSERT_EQ(pfSend(tool, overlong.data(), overlong.size()), int64_t(overlong.size()));
    char byte;
    EXPECT_EQ(pfRecv(tool, &byte, 1), 0);
    EXPECT_TRUE(server.takeLines().empty());
    pfCloseSocket(tool);
}

TEST(LineServerConnection, ListeningIsOnTheLoopbackAddressOnly) {
    pfSocket listening = pfListenLoopback(0);
    ASSERT_NE(listening, pfNoSocket);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(pfSocketName(listening, address, port));
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_NE(port, 0);
    pfCloseSocket(listening);
}

TEST(LineServerConnection, DestroyingTheServerMidServiceEndsItsThread) {
    auto server = std::make_unique<wsSimpleTCP>();
    ASSERT_TRUE(server->listen(0));
    pfSocket tool = pfConnectLoopback(server->port());
    ASSERT_TRUE(eventually([&] { return server->isConnected(); }));
    // Destroying a connected server closes the tool's connection, which shows as a zero-byte read.
    server.reset();
    char byte;
    EXPECT_EQ(pfRecv(tool, &byte, 1), 0);
    pfCloseSocket(tool);
}
