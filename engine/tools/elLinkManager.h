#pragma once

#include <string>
#include <vector>

#include "engine/core/elSSP.h"
#include "engine/tools/elLink.h"
#include "engine/tools/elSceneLink.h"

// The scene-link listener that answers the editing tool's command set: lists of groups,
// factories and links, parameter layouts, creating, renaming and destroying links, reading and
// writing parameters, moving links and the main camera. Every reply goes out through the scene
// link's send; a finished reply ends with CR, LF and ';'. The game registers no factory, so the
// lists stay empty unless code of its own adds some.
class elLinkManager : public elSceneLink::listener {
public:
    ~elLinkManager() override;

    bool onCommand(const char* line) override;

    void addFactory(elLinkFactory* factory) { factories_.push_back(factory); }
    void addLink(elLink* link) { links_.push_back(link); }
    // The link leaves the list (one reference less); nothing for a link not in it.
    void removeLink(elLink* link);
    // The first link of that name (compared case-sensitively), or null.
    elLink* findLink(const char* name);
    elLinkFactory* findFactory(const char* name);

    const std::vector<elSSP<elLink>>& links() const { return links_; }
    const std::vector<elLinkFactory*>& factories() const { return factories_; }

    // Row-vector rotation from degrees: roll about z, then pitch about x, then yaw about y.
    static elMatrix34 rotationFromDegrees(float rx, float ry, float rz);

private:
    using Handler = bool (elLinkManager::*)(const char* arguments);
    struct Command {
        const char* word;
        Handler handler;
    };
    static const Command kCommands[];

    bool getGroups(const char* arguments);
    bool getFactories(const char* arguments);
    bool getLinks(const char* arguments);
    bool queryCount(const char* arguments);
    bool query(const char* arguments);
    bool destroy(const char* arguments);
    bool create(const char* arguments);
    bool rename(const char* arguments);
    bool startAll(const char* arguments);
    bool stopAll(const char* arguments);
    bool flushAll(const char* arguments);
    bool setTransform(const char* arguments);
    bool setCamFov(const char* arguments);
    bool setCamTransform(const char* arguments);
    bool set(const char* arguments);
    bool setParent(const char* arguments);
    bool get(const char* arguments);
    bool getParamInfo(const char* arguments);
    bool getParamGroup(const char* arguments);

    // The operation on every link in list order, then "OK".
    bool callAll(void (elLink::*operation)());
    // GETPARAMINFO and GETPARAMGROUP: the link's text for the name, then ":OK".
    bool getParamText(const char* arguments, void (elLink::*query)(std::string&, const char*));
    // Each name followed by a space, then the end of the reply.
    void sendNames(const std::vector<std::string>& names);
    // A link of the factory made with the empty name for its parameters, then taken down; null
    // when the factory made none.
    elSSP<elLink> makeTemporaryLink(elLinkFactory& factory);
    void dropTemporaryLink(elSSP<elLink>& link);

    std::vector<elLinkFactory*> factories_;
    std::vector<elSSP<elLink>> links_;
};
