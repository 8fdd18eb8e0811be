#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"

// Types of a live-edit parameter; the codes are the protocol's.
enum class elLinkParamType : int32_t {
    kBool = 0,    // a byte
    kFloat = 1,   // a float
    kInt = 2,     // an int32
    kEnum = 3,    // an int32
    kVec2 = 4,    // two floats
    kVec3 = 5,    // three floats
    kColour = 6,  // four floats, RGBA
    kMatrix = 7,  // an elMatrix34
    kString = 8,  // a character buffer of the owner's capacity
};

// One parameter a link exposes: its name, type and the owner's variable it edits.
struct elLinkParam {
    elLinkName name;
    elLinkParamType type = elLinkParamType::kBool;
    uint32_t flags = 0;
    void* value = nullptr;
    // Bytes of a string parameter's buffer, terminator included; other types ignore it.
    size_t capacity = 0;
};

// A named object of the game that the editing tool can see and edit: typed parameters, a
// transform, a parent link and start, stop and flush operations. A new link registers itself
// with the link manager (when the scene link exists). Game thread only.
class elLink : public elSSPBase {
public:
    explicit elLink(const char* name);
    ~elLink() override = default;

    // Appends a parameter over the owner's variable; a string parameter names its buffer's
    // capacity in bytes, so a value from the tool never runs past it.
    void addParam(void* value, elLinkParamType type, const char* name, size_t capacity = 0);
    // Every parameter over that variable leaves the list: an owner that goes before its link
    // takes its variables with it, so that the tool never writes into what is gone.
    void removeParams(const void* value);

    // The parameter at index, or null past the end.
    virtual elLinkParam* getParam(size_t index);
    virtual void setParent(elLink* link) { parent = link; }
    // A parameter changed by the tool.
    virtual void onParamChanged(elLinkParam& /*param*/) {}
    virtual void getParamInfo(std::string& out, const char* /*paramName*/) { out.clear(); }
    virtual void setTransform(const elMatrix34& matrix) { transform = matrix; }
    virtual void getParamGroup(std::string& out, const char* /*name*/) { out.clear(); }
    virtual void start() {}
    virtual void stop() {}
    virtual void flush() {}
    // The tool destroyed the link (or the manager's temporary link goes).
    virtual void onDestroy() {}

    // "NULL" clears the parent; a known link becomes the parent; any other name waits as the
    // pending parent and the parent stays.
    void setParentByName(const char* parentName);

    std::string name;
    std::string pendingParentName;
    std::vector<elLinkParam> parameters;
    elSSP<elLink> parent;
    elMatrix34 transform;
};

// Makes links of one kind for the tool.
class elLinkFactory {
public:
    virtual ~elLinkFactory() = default;
    virtual const char* getName() = 0;
    virtual const char* getGroup() = 0;
    // A new link of that name; it registers itself.
    virtual elLink* create(const char* name) = 0;
};
