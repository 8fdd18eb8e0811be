#pragma once

#include <memory>

#include "engine/tools/elSceneLink.h"
#include "engine/tools/wsSimpleTCP.h"

// The scene link of this platform, over the line server. The game makes it at start-up and
// never opens the server's listening socket, so no tool can connect; shutdown ends the server's
// thread.
class wsSceneLink : public elSceneLink {
public:
    wsSceneLink();
    // The server goes first.
    ~wsSceneLink() override;

    bool isActive() override { return isListening(); }
    bool isListening() override { return server_->isListening(); }
    bool isConnected() override { return server_->isConnected(); }
    bool send(const char* text) override { return server_->sendLine(text); }
    // Ends the server thread; called by the game thread when its loop ends.
    void shutdown() override { server_->finish(); }

    wsSimpleTCP& server() { return *server_; }

private:
    std::unique_ptr<wsSimpleTCP> server_;
};

// Makes the scene link unless one exists.
void createSceneLink();
