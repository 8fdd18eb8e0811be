/*
 * Tests wsSimpleTCP's line splitting without a socket. feed appends raw bytes, a carriage return
 * ends a line, and takeLines drains the queue of finished lines. Further tests cover dropping
 * overlong input, the queue cap, and an unconnected server that cannot send and ends for good once
 * finished.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tools/wsSimpleTCP.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds the packets in order and only then drains the queue, so a line spread over several packets
// comes out whole.
Lines fed(wsSimpleTCP& server, const std::vector<std::string>& packets) {
    for (const std::string& packet : packets) server.feed(packet.data(), packet.size());
    return server.takeLines();
}

}  // namespace

TEST(LineServer, CarriageReturnsCutLinesAndLeadingWhitespaceGoes) {
    wsSimpleTCP server;
    struct Case {
        std::vector<std::string> packets;
        Lines lines;
    };
    // CR ends a line. The LF after it becomes leading whitespace of the next line and is stripped;
    // lines holding only whitespace vanish; trailing blanks stay; an LF alone ends nothing.
    const Case cases[] = {
        {{"GETLINKS\r\n"}, {"GETLINKS"}},                          // LF starts the next line
        {{"GETLINKS\r\nGETGROUPS\r"}, {"GETLINKS", "GETGROUPS"}},  // ... and is skipped there
        {{"A 1\rB 2\r"}, {"A 1", "B 2"}},                          // two in one packet
        {{"SET one ", "b 2", ".5\r"}, {"SET one b 2.5"}},          // one across three
        {{"   \r", "\t\r\n \r", "\r"}, {}},                        // nothing but whitespace
        {{"KEEP trailing  \r"}, {"KEEP trailing  "}},
        {{"no end yet\n"}, {}},  // LF alone ends nothing
    };
    for (const Case& c : cases) {
        // Otherwise an unfinished line from one case would carry over into the next.
        server.stop();  // empties the buffer and the queue
        EXPECT_EQ(fed(server, c.packets), c.lines) << c.packets[0];
    }
    server.stop();
    server.feed("one\rtwo\r", 8);
    // getLineCount counts the lines that are queued and not yet taken.
    EXPECT_EQ(server.getLineCount(), 2);
    server.takeLines();
    EXPECT_EQ(server.getLineCount(), 0);
}

TEST(LineServer, AnOverlongLineIsDroppedWithItsBuffer) {
    wsSimpleTCP server;
    // 3584 bytes without a carriage return may still end; one more and they go.
    std::string almost(wsSimpleTCP::kOverlongLine - 1, 'x');
    server.feed(almost.data(), almost.size());
    server.feed("\r", 1);
    Lines lines = server.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), almost.size());

    std::string overlong(wsSimpleTCP::kOverlongLine, 'y');
    server.feed(overlong.data(), overlong.size());
    server.feed("tail\rnext\r", 10);
    // The dropped bytes leave no remains, so "tail" starts a fresh line.
    EXPECT_EQ(server.takeLines(), (Lines{"tail", "next"}));

    // More bytes than the buffer holds at once never overrun it.
    std::string flood(3 * wsSimpleTCP::kBufferSize, 'z');
    flood += "\rafter\r";
    server.feed(flood.data(), flood.size());
    // All 3*kBufferSize 'z' bytes are dropped, and only the line after the next CR survives.
    EXPECT_EQ(server.takeLines(), (Lines{"after"}));
}

TEST(LineServer, TheQueueIsCapped) {
    wsSimpleTCP server;
    for (size_t i = 0; i < wsSimpleTCP::kMaxQueuedLines + 10; ++i) server.feed("L\r", 2);
    // Ten lines past kMaxQueuedLines are lost. Once the queue has been drained, new lines are
    // queued again.
    EXPECT_EQ(server.takeLines().size(), wsSimpleTCP::kMaxQueuedLines);
    server.feed("again\r", 6);
    EXPECT_EQ(server.takeLines(), (Lines{"again"}));
}

TEST(LineServer, WithoutAListenerNothingIsSentAndTheThreadEndsWhenFinished) {
    wsSimpleTCP server;
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(server.isConnected());
    // Sending fails without a connection, for a null line too; port and priority code read 0
    // before any listen.
    EXPECT_FALSE(server.sendLine("OK\r\n;"));
    EXPECT_FALSE(server.sendLine(nullptr));
    EXPECT_EQ(server.port(), 0);
    EXPECT_EQ(server.getPriorityCode(), 0);
    server.finish();
    EXPECT_TRUE(server.hasEnded());
    // finish is final: the ended thread is not restarted by listen.
    EXPECT_FALSE(server.listen(0)) << "a finished server does not start again";
}
