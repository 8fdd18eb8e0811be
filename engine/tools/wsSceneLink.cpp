/*
 * Builds the platform scene link around its own line server, only while no link exists.
 */
#include "engine/tools/wsSceneLink.h"

#include <new>

wsSceneLink::wsSceneLink() : server_(std::make_unique<wsSimpleTCP>()) {}

wsSceneLink::~wsSceneLink() { server_.reset(); }

void createSceneLink() {
    if (!elSceneLink::getInstance()) new (std::nothrow) wsSceneLink();
}
