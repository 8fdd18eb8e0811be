#include "game/core/gaGame.h"

#include <new>

elGame* gaGame::create() { return new (std::nothrow) gaGame(); }
