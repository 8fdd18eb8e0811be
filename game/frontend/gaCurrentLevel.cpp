/*
 * Makes the shared level record on first use and returns it.
 */
#include "game/frontend/gaCurrentLevel.h"

#include <new>

gaCurrentLevel* gaCurrentLevel::instance() {
    if (!getInstance()) new (std::nothrow) gaCurrentLevel();
    return getInstance();
}
