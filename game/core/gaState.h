#pragma once

#include <cstdint>
#include <vector>

// A game state: the boot state, the loading screen, a menu, the in-level state. Exactly one is
// current and only it is updated, once per substep.
class gaState {
public:
    static constexpr int32_t kNameSize = 32;
    // Owning manager.
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kFrontEnd = 1;
    static constexpr int32_t kBackEnd = 2;

    virtual ~gaState() = default;
    virtual void loadResources() { resourcesLoaded = 1; }
    virtual void releaseResources() { resourcesLoaded = 0; }
    virtual void enter() {}
    virtual void exit() {}
    virtual void update() = 0;
    virtual const char* getName() const { return name; }
    virtual void onInputDeviceChanged(bool /*padMode*/) {}

    // Copies the name, cut to the field.
    void setName(const char* text);

    char name[kNameSize] = {};
    int32_t kind = kNone;
    uint8_t resourcesLoaded = 0;
};

// Groups the states of one side (front end or back end), loads and releases their resources
// together and switches between states at its update. The switching state is shared by both
// managers: one active manager, and one current, previous and pending state.
class gaStateManager {
public:
    explicit gaStateManager(int32_t kind);
    virtual ~gaStateManager() = default;
    gaStateManager(const gaStateManager&) = delete;
    gaStateManager& operator=(const gaStateManager&) = delete;

    // Requests a switch at the next update. A state of the other side makes its manager active
    // and is handed to it.
    virtual void setState(gaState* state);
    // Performs the pending switches, then updates the current state.
    virtual void update();
    // Performs the pending switches: the current state exits and the pending one enters, until
    // no enter requests another.
    static void switchStates();
    virtual void loadResources() = 0;
    virtual void releaseResources() = 0;
    // Makes the views this side shows.
    virtual void prepareViews() = 0;

    void loadStates();
    void releaseStates();
    // Registers a state of this side: names it and gives it this manager's kind.
    void registerState(gaState* state, const char* name);
    // The registered state of that name; null for none.
    gaState* findState(const char* name) const;

    int32_t kind;
    const char* name;
    uint8_t resourcesLoaded = 0;
    std::vector<gaState*> states;

    static gaStateManager* active() { return s_active; }
    static void setActive(gaStateManager* manager) { s_active = manager; }
    static gaState* currentState() { return s_current; }
    static gaState* previousState() { return s_previous; }
    static gaState* pendingState() { return s_pending; }
    // The front end's manager (the menus provide it) and its factory.
    static gaStateManager* frontEnd() { return s_frontEnd; }
    static void setFrontEnd(gaStateManager* manager) { s_frontEnd = manager; }
    using Factory = gaStateManager* (*)();
    static inline Factory frontEndFactory = nullptr;
    static gaStateManager* ensureFrontEnd();
    // The manager of a side; null when it does not exist.
    static gaStateManager* owner(int32_t kind);
    // Forgets every state and manager (tests).
    static void resetSwitching();

private:
    static inline gaStateManager* s_active = nullptr;
    static inline gaStateManager* s_frontEnd = nullptr;
    static inline gaState* s_current = nullptr;
    static inline gaState* s_previous = nullptr;
    static inline gaState* s_pending = nullptr;
};

// The first state: waits for the start-up fade, then goes to the front end's logos through the
// loading screen.
class gaStateBoot : public gaState {
public:
    static gaStateBoot* ensure();
    static gaStateBoot* get() { return s_instance; }
    ~gaStateBoot() override;
    void update() override;

private:
    static inline gaStateBoot* s_instance = nullptr;
};
