#pragma once

#include "engine/tools/elNetwork.h"

// The network service of this platform, which has no online services: every getter answers
// none. The game thread makes it at start-up and it lives until the process ends.
class wsNetwork : public elNetwork {
public:
    // Makes the service and publishes it as the network instance, unless one exists.
    static void create();

    elGameService* getGameService() override { return nullptr; }
    elAnalytics* getAnalytics() override { return nullptr; }
    elNetworkStartupObject* createStartupObject() override { return nullptr; }
};
