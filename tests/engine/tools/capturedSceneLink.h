#pragma once

#include <string>
#include <vector>

#include "engine/tools/elSceneLink.h"

// A scene link that keeps every reply it is asked to send, one entry a send.
class CapturedSceneLink : public elSceneLink {
public:
    bool isActive() override { return false; }
    bool isListening() override { return false; }
    bool isConnected() override { return true; }
    bool send(const char* text) override {
        sends.emplace_back(text);
        return true;
    }
    void shutdown() override {}

    // The sends of the last command as one stream, and forgets them.
    std::string take() {
        std::string all;
        for (const std::string& s : sends) all += s;
        sends.clear();
        return all;
    }

    std::vector<std::string> sends;
};
