/*
 * Implements the game states and the switching shared by the front-end and back-end managers.
 * setState only records a pending state, or forwards it to the manager of the state's side and
 * makes that manager active. update applies every pending switch before updating the current
 * state, so a request takes effect at the next update. Each manager keeps its registered states
 * for loading and releasing resources together and for lookup by name. The boot state waits out
 * any layer fade, then asks the loading screen to go to the front end's "gaLogos".
 */
#include "game/core/gaState.h"

#include <cstring>
#include <new>

#include "engine/graphics/elLayerFader.h"
#include "game/core/gaBEManager.h"
#include "game/core/gaLoadingScreen.h"

// strncpy does not terminate a source of kNameSize-1 characters or more, so the last byte is set
// by hand: a 40-character name keeps its first 31. A null text gives an empty name.
void gaState::setName(const char* text) {
    std::strncpy(name, text != nullptr ? text : "", kNameSize - 1);
    name[kNameSize - 1] = '\0';
}

// Any kind other than kFrontEnd is labelled "back end". The reserve avoids regrowing the list for
// up to 64 registrations.
gaStateManager::gaStateManager(int32_t kind_)
    : kind(kind_), name(kind_ == gaState::kFrontEnd ? "front end" : "back end") {
    states.reserve(64);
}

// kNone or any other value has no manager.
gaStateManager* gaStateManager::owner(int32_t kind) {
    if (kind == gaState::kFrontEnd) return s_frontEnd;
    if (kind == gaState::kBackEnd) return gaBEManager::get();
    return nullptr;
}

gaStateManager* gaStateManager::ensureFrontEnd() {
    if (s_frontEnd == nullptr && frontEndFactory != nullptr) s_frontEnd = frontEndFactory();
    return s_frontEnd;
}

// Called on the front end with a back-end state, this makes the back end active and lets it record
// the state. Because s_pending is shared, the only difference from a direct call is s_active. A
// null state clears any pending request.
void gaStateManager::setState(gaState* state) {
    gaStateManager* ownerManager = state != nullptr ? owner(state->kind) : nullptr;
    if (ownerManager != nullptr && ownerManager != this) {
        s_active = ownerManager;
        ownerManager->setState(state);
        return;
    }
    s_pending = state;
}

void gaStateManager::update() {
    switchStates();
    if (s_current != nullptr) s_current->update();
}

// s_pending is cleared before enter(), so a setState made inside enter() is kept, and the loop
// runs that switch in the same call. During enter(), s_previous is the state just left.
void gaStateManager::switchStates() {
    while (s_pending != nullptr) {
        if (s_current != nullptr) s_current->exit();
        s_previous = s_current;
        s_current = s_pending;
        s_pending = nullptr;
        s_current->enter();
    }
}

void gaStateManager::loadStates() {
    for (gaState* state : states) state->loadResources();
}

void gaStateManager::releaseStates() {
    for (gaState* state : states) state->releaseResources();
}

// Duplicate names are not checked; findState returns the first one registered.
void gaStateManager::registerState(gaState* state, const char* stateName) {
    if (state == nullptr) return;
    state->setName(stateName);
    state->kind = kind;
    states.push_back(state);
}

// Matches on getName(), so an override of it is what is compared. stateName must not be null.
gaState* gaStateManager::findState(const char* stateName) const {
    for (gaState* state : states) {
        if (std::strcmp(state->getName(), stateName) == 0) return state;
    }
    return nullptr;
}

void gaStateManager::resetSwitching() {
    s_active = nullptr;
    s_frontEnd = nullptr;
    s_current = nullptr;
    s_previous = nullptr;
    s_pending = nullptr;
}

// With nothrow new a failed allocation returns null, and the next call tries again.
gaStateBoot* gaStateBoot::ensure() {
    if (s_instance == nullptr) s_instance = new (std::nothrow) gaStateBoot();
    return s_instance;
}

// The global is cleared only when it points at this object.
gaStateBoot::~gaStateBoot() {
    if (s_instance == this) s_instance = nullptr;
}

// The request is made on each update while this state stays current and both the logos state and
// the loading screen exist.
void gaStateBoot::update() {
    if (elLayerFader* fader = elLayerFader::getInstance(); fader && fader->isFading()) return;
    gaStateManager* front = gaStateManager::frontEnd();
    gaState* logos = front != nullptr ? front->findState("gaLogos") : nullptr;
    gaLoadingScreen* loading = gaLoadingScreen::get();
    if (logos != nullptr && loading != nullptr) loading->gotoState(logos);
}
