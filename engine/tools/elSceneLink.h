#pragma once

#include <memory>
#include <vector>

#include "engine/core/elSingleton.h"

class elLinkManager;

// The live-edit link between the running game and an external editing tool: text lines in, text
// replies out, over one connection. The hub keeps the command listeners in registration order
// (the link manager, then the engine listener, then the fly camera while one exists) and offers
// send for replies; the platform's link carries the bytes. Game thread only, apart from the
// platform link's own server thread.
class elSceneLink : public elSingleton<elSceneLink> {
public:
    // Something that answers commands of the tool.
    class listener {
    public:
        virtual ~listener() = default;
        // One received line; true when this listener handled it.
        virtual bool onCommand(const char* line) = 0;
    };

    // Publishes the instance and registers the link manager, then the engine listener.
    elSceneLink();
    // Clears both published pointers; the listeners the hub made go with it.
    ~elSceneLink() override;
    elSceneLink(const elSceneLink&) = delete;
    elSceneLink& operator=(const elSceneLink&) = delete;

    virtual bool isActive() = 0;
    virtual bool isListening() = 0;
    virtual bool isConnected() = 0;
    // One reply text to the tool; false when it could not go.
    virtual bool send(const char* text) = 0;
    // The game thread's last call to the link when its loop ends.
    virtual void shutdown() = 0;

    // Appended to the list. The hub owns only the two listeners it made; everyone else removes
    // its own before it goes.
    void addListener(listener* entry);
    // The first entry of it; later entries move up.
    void removeListener(listener* entry);
    // Offers the line to the listeners in order until one handles it; false when none did.
    bool handleLine(const char* line);
    const std::vector<listener*>& listeners() const { return listeners_; }

    static elLinkManager* getLinkManager() { return s_linkManager; }

private:
    static inline elLinkManager* s_linkManager = nullptr;

    std::vector<listener*> listeners_;
    std::unique_ptr<listener> manager_;
    std::unique_ptr<listener> engineListener_;
};
