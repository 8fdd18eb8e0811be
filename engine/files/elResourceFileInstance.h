#pragma once

#include <cstdint>

#include "engine/core/elFileManager.h"
#include "engine/files/elResourceFileInstanceBase.h"
#include "engine/files/elResourceInstance.h"

// A resource loaded from a file, at once or step by step through the load queue. `pending` is
// set until a load attempt has ended.
template <class TokenT>
class elResourceFileInstance : public elResourceInstance<TokenT>,
                               public elResourceFileInstanceBase {
public:
    ~elResourceFileInstance() override { this->name.release(); }

    bool isPending() override { return pending != 0; }
    // Loads the resource of that name; true on success.
    virtual bool load(const char* name) = 0;

    uint8_t pending = 1;

protected:
    // Joins the file manager's load queue to load later; false, with the attempt ended, when
    // there is no file manager.
    bool joinLoadQueue() {
        elFileManager* files = elFileManager::getInstance();
        if (files == nullptr) {
            pending = 0;
            return false;
        }
        files->addToLoadQueue(this);
        return true;
    }
    void leaveLoadQueue() {
        if (elFileManager* files = elFileManager::getInstance()) files->removeFromLoadQueue(this);
    }
    // The end of a load attempt: no longer pending; on success loaded, and told so.
    void finishLoad(bool success) {
        pending = 0;
        if (success) {
            this->loaded = 1;
            this->onLoaded();
        }
    }
    // The end of a queued load: the resource also leaves the load queue.
    void finishQueuedLoad(bool success) {
        leaveLoadQueue();
        finishLoad(success);
    }
};
