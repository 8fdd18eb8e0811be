#include "game/presentation/gaPresentation.h"

#include "game/presentation/gaLevelCamera.h"

void gaRegisterPresentation() {
    gaGameCamera::setFactory([]() -> gaGameCamera* { return new gaLevelCamera(); });
}
