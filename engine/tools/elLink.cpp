/*
 * Registers each link with the scene link's manager when one exists. It keeps parameters as typed,
 * named pointers to the caller's values. A parent is set by name: "NULL" detaches, a link the
 * manager finds attaches at once, and any other name is stored as pending.
 */
#include "engine/tools/elLink.h"

#include <cstring>

#include "engine/tools/elLinkManager.h"
#include "engine/tools/elSceneLink.h"

elLink::elLink(const char* linkName) : name(linkName ? linkName : "") {
    if (elLinkManager* manager = elSceneLink::getLinkManager()) manager->addLink(this);
}

void elLink::addParam(void* value, elLinkParamType type, const char* paramName, size_t capacity) {
    elLinkParam param;
    param.name = elLinkName(paramName);
    param.type = type;
    param.value = value;
    param.capacity = capacity;
    parameters.push_back(param);
}

void elLink::removeParams(const void* value) {
    // Drops every parameter bound to that value, undoing several addParam calls at once.
    std::erase_if(parameters, [value](const elLinkParam& param) { return param.value == value; });
}

elLinkParam* elLink::getParam(size_t index) {
    // An index past the end gives null.
    return index < parameters.size() ? &parameters[index] : nullptr;
}

void elLink::setParentByName(const char* parentName) {
    if (std::strcmp(parentName, "NULL") == 0) {
        setParent(nullptr);
        return;
    }
    elLinkManager* manager = elSceneLink::getLinkManager();
    if (elLink* found = manager ? manager->findLink(parentName) : nullptr) {
        setParent(found);
        return;
    }
    pendingParentName = parentName;
}
