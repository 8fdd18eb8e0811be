#pragma once

#include <cstdint>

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
};
