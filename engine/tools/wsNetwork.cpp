/*
 * Makes the offline network service only while no network instance exists.
 */
#include "engine/tools/wsNetwork.h"

#include <new>

void wsNetwork::create() {
    if (!getInstance()) new (std::nothrow) wsNetwork();
}
