/*
 * Messages enter through add, which sets them to the showing state at full alpha and places them
 * at once. Each step runs every message's update in order, erases those that report they are
 * finished, and then calls the script function whose name a message copied into pendingCallback. A
 * message reports the callback in the step its hiding ends and is erased only in the following
 * step. remove and clear delete messages directly, so their sprites leave the view and no callback
 * runs.
 */
#include "game/presentation/gaLevelTutorials.h"

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaLevelScriptHost.h"

namespace {

// The same set name the messages use for their arrow sprites; it stays loaded while the manager
// lives.
const char* const kArrowSet = "be/hud/tutorialArrow";

}  // namespace

gaLevelTutorials::gaLevelTutorials() {
    messages.reserve(6);
    if (wsGraphicsDevice* device = wsGraphicsDevice::get())
        device->loadTextureSet(elTextureResource(kArrowSet), 0);
}

gaLevelTutorials::~gaLevelTutorials() {
    // The messages, and with them their arrow sprites, go before the arrow set is unloaded.
    clear();
    if (wsGraphicsDevice* device = wsGraphicsDevice::get())
        device->unloadTextureSet(elTextureResource(kArrowSet));
}

bool gaLevelTutorials::isFull() const {
    return messages.size() >= static_cast<size_t>(kMaxMessages);
}

bool gaLevelTutorials::add(std::unique_ptr<gaTutorialMessage> message) {
    // On a null message or a full manager the unique_ptr parameter deletes the message when the
    // call returns.
    if (!message || isFull()) return false;
    // The reference is taken first because the pointer is empty after the move below.
    gaTutorialMessage& added = *message;
    messages.push_back(std::move(message));
    added.stateTimer = 0.0f;
    added.state = gaTutorialMessage::kShowing;
    added.setAlpha(1.0f);
    added.setVisible(true);
    added.updatePlacement(true);
    return true;
}

void gaLevelTutorials::addFromScript(const elScriptValue& table) {
    // A value that is not a table, or a full manager, is ignored and nothing is made.
    if (table.getType() != elScriptValue::typeTable || isFull()) return;
    // The mere presence of dynamicTarget selects the dynamic kind, whatever its value.
    if (table.hasField("dynamicTarget")) {
        add(std::make_unique<gaTutorialMessageDynamic>(table));
    } else {
        add(std::make_unique<gaTutorialMessage>(table));
    }
}

void gaLevelTutorials::remove(const char* id) {
    if (id != nullptr) remove(elName(id));
}

void gaLevelTutorials::remove(const elName& id) {
    // An invalid name matches nothing; only the first match is erased, and the return stops the
    // loop because erase invalidates the iterator.
    if (!id.isValid()) return;
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if ((*it)->getId() == id) {
            messages.erase(it);
            return;
        }
    }
}

void gaLevelTutorials::clear() { messages.clear(); }

void gaLevelTutorials::refreshTexts(bool padMode, bool invertThrust) {
    for (const auto& message : messages) message->buildText(padMode, invertThrust);
}

bool gaLevelTutorials::isTargeted(const gaObject* object) const {
    // A null object is never targeted.
    for (const auto& message : messages)
        if (message->dynamic && object != nullptr && message->findImageTarget() == object)
            return true;
    return false;
}

void gaLevelTutorials::setVisible(bool on) {
    for (const auto& message : messages) message->setVisible(on);
}

void gaLevelTutorials::update() {
    // The index advances only past kept messages, since erase shifts the rest down.
    for (size_t i = 0; i < messages.size();) {
        // A message copies its callback name here; when two finish hiding in the same step the
        // later one overwrites the earlier, so at most one callback runs per step.
        if (messages[i]->update(true, pendingCallback)) {
            messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // An empty name means no callback is pending.
    if (pendingCallback[0] == 0) return;
    if (gaLevelScriptHost* host = gaLevelScriptHost::instance())
        callScriptFunction(*host, pendingCallback, nullptr, nullptr);
    // The name is cleared even when no script host exists, so that callback is dropped rather than
    // tried again.
    pendingCallback[0] = 0;
}
