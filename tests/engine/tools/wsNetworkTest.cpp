/*
 * Checks the network stub: wsNetwork::create publishes a single elNetwork only when none exists,
 * that instance offers no game service, analytics or startup object, and deleting it clears the
 * instance.
 */
#include <gtest/gtest.h>

#include "engine/tools/wsNetwork.h"

TEST(NetworkStub, IsMadeOnceAndOffersNoOnlineService) {
    EXPECT_EQ(elNetwork::getInstance(), nullptr);
    wsNetwork::create();
    elNetwork* network = elNetwork::getInstance();
    ASSERT_NE(network, nullptr);
    wsNetwork::create();
    EXPECT_EQ(elNetwork::getInstance(), network) << "made only when absent";
    EXPECT_EQ(network->getGameService(), nullptr);
    EXPECT_EQ(network->getAnalytics(), nullptr);
    EXPECT_EQ(network->createStartupObject(), nullptr);
    delete network;
    EXPECT_EQ(elNetwork::getInstance(), nullptr);
}
