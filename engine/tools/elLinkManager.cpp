/*
 * Dispatches the editing tool's command lines. onCommand reads the first word, finds it in the
 * kCommands table and hands the rest of the line to that handler, which parses its own words and
 * answers through sendReply. links_ holds references to links; lookups by name walk it in order.
 * QUERYCOUNT and QUERY build a link through a factory, read its parameters and take it down again,
 * so the tool learns a kind's layout without a link being kept.
 */
#include "engine/tools/elLinkManager.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/tools/elLinkReply.h"
#include "engine/tools/elSceneLinkParse.h"

namespace {

// Closes a list reply: a line end, then the ';' that ends every reply.
constexpr const char* kEnd = "\r\n;";

}  // namespace

// Words are compared whole by strcmp, so SET and SETPARENT, or QUERY and QUERYCOUNT, never catch
// each other's lines, and the order of this table does not matter.
const elLinkManager::Command elLinkManager::kCommands[] = {
    {"GETGROUPS", &elLinkManager::getGroups},
    {"GETFACTORIES", &elLinkManager::getFactories},
    {"GETLINKS", &elLinkManager::getLinks},
    {"QUERYCOUNT", &elLinkManager::queryCount},
    {"QUERY", &elLinkManager::query},
    {"DESTROY", &elLinkManager::destroy},
    {"CREATE", &elLinkManager::create},
    {"RENAME", &elLinkManager::rename},
    {"START_ALL", &elLinkManager::startAll},
    {"STOP_ALL", &elLinkManager::stopAll},
    {"FLUSH_ALL", &elLinkManager::flushAll},
    {"SETTRANSFORM", &elLinkManager::setTransform},
    {"SETCAMFOV", &elLinkManager::setCamFov},
    {"SETCAMTRANSFORM", &elLinkManager::setCamTransform},
    {"SET", &elLinkManager::set},
    {"SETPARENT", &elLinkManager::setParent},
    {"GET", &elLinkManager::get},
    {"GETPARAMINFO", &elLinkManager::getParamInfo},
    {"GETPARAMGROUP", &elLinkManager::getParamGroup},
};

elLinkManager::~elLinkManager() = default;

bool elLinkManager::onCommand(const char* line) {
    char word[64];
    // The first word goes into a 64-byte buffer; when parseWord consumes nothing, the line is not
    // a command.
    const size_t consumed = parseWord(word, sizeof word, line);
    if (!consumed) return false;
    for (const Command& command : kCommands) {
        // The handler gets the text after the word, and its result becomes the command's result;
        // an unknown word returns false with no reply.
        if (std::strcmp(word, command.word) == 0) return (this->*command.handler)(line + consumed);
    }
    return false;
}

void elLinkManager::removeLink(elLink* link) {
    // Only the first entry for that link leaves, so a link added twice stays in the list once.
    auto found = std::find_if(links_.begin(), links_.end(),
                              [link](const elSSP<elLink>& entry) { return entry.get() == link; });
    if (found != links_.end()) links_.erase(found);
}

elLink* elLinkManager::findLink(const char* name) {
    for (const elSSP<elLink>& link : links_) {
        // std::string compared with a C string is exact and case-sensitive; when names repeat, the
        // earliest link wins.
        if (link->name == name) return link.get();
    }
    return nullptr;
}

elLinkFactory* elLinkManager::findFactory(const char* name) {
    for (elLinkFactory* factory : factories_) {
        // Factory names match case-sensitively, while getGroups and getFactories compare groups
        // without case.
        if (std::strcmp(factory->getName(), name) == 0) return factory;
    }
    return nullptr;
}

void elLinkManager::sendNames(const std::vector<std::string>& names) {
    // Each name is its own send; for {"crate", "door"} the tool gets "crate ", "door " and then
    // "\r\n;".
    for (const std::string& name : names) sendReply((name + " ").c_str());
    sendReply(kEnd);
}

bool elLinkManager::getGroups(const char*) {
    std::vector<std::string> groups;
    for (elLinkFactory* factory : factories_) {
        const char* group = factory->getGroup();
        // A group already listed in another case is skipped, so "Props" and "props" appear once,
        // under the spelling seen first.
        const bool known = std::any_of(groups.begin(), groups.end(), [group](const std::string& g) {
            return strcasecmp(g.c_str(), group) == 0;
        });
        if (!known) groups.push_back(group);
    }
    // std::string orders by character code, so "Zone" sorts before "actor".
    std::sort(groups.begin(), groups.end());
    sendNames(groups);
    return true;
}

bool elLinkManager::getFactories(const char* arguments) {
    const elLinkWord group(arguments);
    std::vector<std::string> names;
    for (elLinkFactory* factory : factories_) {
        // With no group word every factory is listed.
        if (!group || strcasecmp(factory->getGroup(), group.text) == 0)
            names.push_back(factory->getName());
    }
    sendNames(names);
    return true;
}

bool elLinkManager::getLinks(const char*) {
    std::vector<std::string> names;
    for (const elSSP<elLink>& link : links_) names.push_back(link->name);
    sendNames(names);
    return true;
}

elSSP<elLink> elLinkManager::makeTemporaryLink(elLinkFactory& factory) {
    elSSP<elLink> link(factory.create(""));
    return link;
}

void elLinkManager::dropTemporaryLink(elSSP<elLink>& link) {
    // onDestroy runs while the link is still in the list; removeLink then drops the list's entry,
    // and does nothing if create never added one.
    link->onDestroy();
    removeLink(link.get());
    link.release();
}

bool elLinkManager::queryCount(const char* arguments) {
    const elLinkWord factoryName(arguments);
    if (factoryName) {
        elLinkFactory* factory = findFactory(factoryName.text);
        // A missing factory, or a create that returns null, leaves link empty and skips the count.
        if (elSSP<elLink> link = factory ? makeTemporaryLink(*factory) : elSSP<elLink>()) {
            const size_t count = link->parameters.size();
            dropTemporaryLink(link);
            // With three parameters the reply is "3:OK\r\n;".
            sendReplyFormat("%d:OK\r\n;", int(count));
            return true;
        }
        if (!factory) sendReply(":NOT FOUND!\r\n;");
    }
    sendReply(":BAD TYPE!\r\n;");
    return false;
}

bool elLinkManager::query(const char* arguments) {
    static constexpr const char* kQueryTexts[] = {"BOOL %s",   "FLOAT %s",  "INT %s",
                                                  "ENUM %s",   "VEC2 %s",   "VEC3 %s",
                                                  "COLOUR %s", "MATRIX %s", "STRING %s"};
    const elLinkWord factoryName(arguments);
    if (!factoryName) return false;
    elLinkFactory* factory = findFactory(factoryName.text);
    elSSP<elLink> link = factory ? makeTemporaryLink(*factory) : elSSP<elLink>();
    if (!link) {
        sendReply(":NOT FOUND!\r\n;");
        return false;
    }
    const size_t count = link->parameters.size();
    for (size_t i = 0; i < count; ++i) {
        const elLinkParam& param = link->parameters[i];
        const uint32_t type = uint32_t(param.type);
        // A type code outside the nine named ones gets no text.
        if (type >= std::size(kQueryTexts)) continue;
        char text[256];
        std::snprintf(text, sizeof text, kQueryTexts[type], param.name.getString());
        // Every parameter but the last gets a '|' appended. strncat's bound leaves room for the
        // terminator, so two parameters arrive as "FLOAT speed|" and then "BOOL on".
        if (i + 1 < count) std::strncat(text, "|", sizeof text - std::strlen(text) - 1);
        sendReply(text);
    }
    dropTemporaryLink(link);
    sendReply(":OK\r\n;");
    return true;
}

bool elLinkManager::destroy(const char* arguments) {
    const elLinkWord linkName(arguments);
    // The elSSP keeps a reference of its own while removeLink drops the list's, so the link stays
    // reachable through onDestroy and the erase.
    elSSP<elLink> link = linkName ? findLink(linkName.text) : nullptr;
    if (!link) {
        sendReply("Not found.\r\n;");
        return false;
    }
    link->onDestroy();
    removeLink(link.get());
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::create(const char* arguments) {
    const elLinkWord factoryName(arguments);
    const elLinkWord linkName(arguments + factoryName.consumed);
    elLinkFactory* factory = factoryName && linkName ? findFactory(factoryName.text) : nullptr;
    // Nothing here adds the link to links_; the handler only checks that create returned one, and
    // the same reply covers a missing factory and a failed create.
    if (!factory || !factory->create(linkName.text)) {
        sendReply("Not found.\r\n;");
        return false;
    }
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::rename(const char* arguments) {
    const elLinkWord oldName(arguments);
    if (!oldName) {
        sendReply("RENAME had bad parameters for name.\r\n;");
        return false;
    }
    const elLinkWord newName(arguments + oldName.consumed);
    if (!newName) {
        sendReply("RENAME had bad parameters for new name.\r\n;");
        return false;
    }
    // The new name is checked before the old one is looked up, so renaming a link to its own name
    // fails as a duplicate.
    if (findLink(newName.text)) {
        sendReply("RENAME but link with this name already exists - Restart Game View.\r\n;");
        return false;
    }
    elLink* link = findLink(oldName.text);
    if (!link) {
        sendReply("RENAME didn't find the link to rename - Restart Game View.\r\n;");
        return false;
    }
    link->name = newName.text;
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::callAll(void (elLink::*operation)()) {
    // A link's own operation may change the list; walk a copy.
    const std::vector<elSSP<elLink>> links = links_;
    // Links added during the walk are not visited, and each link in the copy is called even if an
    // earlier call took it out of links_.
    for (const elSSP<elLink>& link : links) (link.get()->*operation)();
    // The reply is OK whatever the links did.
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::startAll(const char*) { return callAll(&elLink::start); }

bool elLinkManager::stopAll(const char*) { return callAll(&elLink::stop); }

bool elLinkManager::flushAll(const char*) { return callAll(&elLink::flush); }
