#pragma once

#include "engine/core/elSingleton.h"

class elAnalytics;
class elGameService;

// An object the network service makes at the game's start; the game deletes it at once.
class elNetworkStartupObject {
public:
    virtual ~elNetworkStartupObject() = default;
};

// The way to the online services. Callers fetch the services each time they need them; none
// means the service is unavailable, and the caller takes its offline path.
class elNetwork : public elSingleton<elNetwork> {
public:
    virtual elGameService* getGameService() = 0;
    virtual elAnalytics* getAnalytics() = 0;
    // Owned by the caller.
    virtual elNetworkStartupObject* createStartupObject() = 0;
};
