/*
 * Keeps the hub's ordered listener list: the constructor registers the two listeners the hub owns,
 * handleLine offers each line to a snapshot of the list until one answers, and the destructor
 * empties the list before the owned listeners are destroyed.
 */
#include "engine/tools/elSceneLink.h"

#include <algorithm>

#include "engine/tools/elLinkManager.h"
#include "engine/tools/elSceneLinkEngineListener.h"

elSceneLink::elSceneLink() {
    auto manager = std::make_unique<elLinkManager>();
    elLinkManager* published = manager.get();
    manager_ = std::move(manager);
    engineListener_ = std::make_unique<elSceneLinkEngineListener>();
    addListener(manager_.get());
    addListener(engineListener_.get());
    // Published only after the manager is owned and registered.
    s_linkManager = published;
}

elSceneLink::~elSceneLink() {
    // The owned listeners are destroyed after this body, so the list stops naming them first.
    listeners_.clear();
    // A published pointer naming some other manager is left as it is.
    if (s_linkManager == manager_.get()) s_linkManager = nullptr;
}

void elSceneLink::addListener(listener* entry) { listeners_.push_back(entry); }

void elSceneLink::removeListener(listener* entry) {
    auto found = std::find(listeners_.begin(), listeners_.end(), entry);
    if (found != listeners_.end()) listeners_.erase(found);
}

bool elSceneLink::handleLine(const char* line) {
    // A listener may remove itself while it handles the line; walk a copy.
    const std::vector<listener*> current = listeners_;
    for (listener* entry : current) {
        if (entry->onCommand(line)) return true;
    }
    return false;
}
