#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/files/elResourceFileInstance.h"
#include "engine/files/elResourceManager.h"

class elScriptContext;

// A script resource: the bytes of "scripts/<name>.luac", else "<name>.luac", read from the data
// packs at once. A ".luac" file holds Lua text (kept with a NUL after it); a precompiled chunk is
// kept as read and refused when it is run. A script that could not be read has length 0 and runs
// as an empty chunk.
class elScript : public elResourceFileInstance<elResource> {
public:
    // A new script, loaded from the name's file (loaded is set when that worked).
    static elSSP<elScript> create(const elResource& name);

    bool load(const char* name) override;
    // Whether the name has a script file to read.
    static bool exists(const char* name);
    // Names a script that did not run to its end on the error stream, once (elLoadFailure.h):
    // missing, or stopped part way.
    static void reportRunFailure(const char* name);
    // Runs the whole buffer in the context under the script's name; true on success.
    bool run(elScriptContext& context) const;

    const char* buffer() const { return buffer_.get(); }
    uint32_t length() const { return length_; }

private:
    std::unique_ptr<char[]> buffer_;
    uint32_t length_ = 0;
};

using elScriptManager = elResourceManager<elScript, elResource>;
