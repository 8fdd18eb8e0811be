#pragma once

// A process-wide game service reached through one pointer. Services that later parts of the
// game provide (the level world, the ship, the HUD, ...) register a factory; the game core makes
// them through ensure() where its Parts create them and frees them through destroy(). Without a
// factory the service stays absent and its callers skip it. Game thread only.
template <class T>
class gaService {
public:
    using Factory = T* (*)();

    static T* get() { return s_instance; }
    static T* ensure() {
        if (s_instance == nullptr && s_factory != nullptr) s_instance = s_factory();
        return s_instance;
    }
    static void destroy() {
        T* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }
    static void setFactory(Factory factory) { s_factory = factory; }
    // For an instance made elsewhere (tests, or a service built in place).
    static void set(T* instance) { s_instance = instance; }

private:
    static inline T* s_instance = nullptr;
    static inline Factory s_factory = nullptr;
};
