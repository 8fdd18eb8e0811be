#pragma once

#include "engine/tools/elLink.h"

// The live-edit link an owner gives its screen or text item: it passes the tool's changes on to
// the object whose parameters it carries.
template <class Owner>
struct OwnerLink : elLink {
    explicit OwnerLink(const char* name) : elLink(name) {}
    void onParamChanged(elLinkParam& param) override {
        if (owner) owner->onLinkParamChanged(param);
    }
    Owner* owner = nullptr;
};
