#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/elToken.h"
#include "game/core/gaLevelServices.h"
#include "game/presentation/gaTutorialMessage.h"

// The level's tutorial messages, in the order the level script added them. Each step updates
// them in order, deletes the finished ones and then calls the one completion callback a message
// handed over, if any. Holds the arrow textures while it lives. Game thread only.
class gaLevelTutorials : public gaTutorialManager {
public:
    gaLevelTutorials();
    ~gaLevelTutorials() override;
    gaLevelTutorials(const gaLevelTutorials&) = delete;
    gaLevelTutorials& operator=(const gaLevelTutorials&) = delete;

    // gaTutorialManager
    void update() override;
    void addFromScript(const elScriptValue& table) override;
    bool isFull() const override;
    void remove(const char* id) override;
    void clear() override;
    void refreshTexts(bool padMode, bool invertThrust) override;

    // Takes the message over and shows it; false, deleting it, when the manager is full.
    bool add(std::unique_ptr<gaTutorialMessage> message);
    // Deletes the first message of that id; no callback runs.
    void remove(const elName& id);
    // Whether a dynamic message keeps that object as its image target.
    bool isTargeted(const gaObject* object) const override;
    void setVisible(bool on);

    const std::vector<std::unique_ptr<gaTutorialMessage>>& getMessages() const { return messages; }
    const char* getPendingCallback() const { return pendingCallback; }

private:
    std::vector<std::unique_ptr<gaTutorialMessage>> messages;
    char pendingCallback[gaTutorialMessage::kCallbackSize] = {};
};
