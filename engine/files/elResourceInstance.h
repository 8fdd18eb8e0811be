#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"

// A named item of loaded data shared by several users (a script, a model, a texture set...),
// reference counted and kept by its kind's resource manager. The notifications do nothing here;
// a kind overrides what it needs.
template <class TokenT>
class elResourceInstance : public virtual elSSPBase {
public:
    ~elResourceInstance() override = default;

    // The manager's use count of the resource went from 0 to 1, or back to 0.
    virtual void onUsed() {}
    virtual void onUnused() {}
    // After a successful synchronous load.
    virtual void onLoaded() {}
    // Makes the data available; called on first use and whenever a used instance is not loaded.
    virtual void ensureLoaded() {}
    virtual bool isPending() { return false; }

    TokenT name;
    int32_t dataSize = 0;  // bytes of data held, for the kinds that count it
    uint8_t loaded = 0;
};
