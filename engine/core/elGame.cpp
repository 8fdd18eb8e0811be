/*
 * Keeps the factory and the one game object it makes on demand.
 */
#include "engine/core/elGame.h"

namespace {

elGame::Factory gameFactory = nullptr;
elGame* gameInstance = nullptr;

}  // namespace

void elGame::setFactory(Factory factory) {
    gameFactory = factory;
    // The next getInstance then makes a fresh object.
    gameInstance = nullptr;
}

elGame* elGame::getInstance() {
    // A null result is retried on the next call.
    if (!gameInstance && gameFactory) gameInstance = gameFactory();
    return gameInstance;
}
