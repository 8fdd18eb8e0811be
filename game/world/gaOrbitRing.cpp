#include "game/world/gaOrbitRing.h"

#include "engine/core/elMath.h"
#include "engine/core/elMatrix34.h"
#include "game/core/gaGame.h"

namespace {

using elMath::kTwoPi;

}  // namespace

gaOrbitRing::gaOrbitRing(const elVec3& centre, float turnRate)
    : centre(centre), turnRate(turnRate) {}

void gaOrbitRing::update() {
    // A positive rate turns clockwise: the negative angle of a right-handed turn about z.
    const elMatrix34 turn = elMatrix34::fromRotationZ(-turnRate * gaGame::scaledStepTime * kTwoPi);
    for (const auto& member : members) {
        elVec3 offset = member->ringPosition - centre;
        elMatrix34::rotateVector(offset, turn);
        member->ringPosition = centre + offset;
    }
}

gaOrbitRingMember* gaOrbitRing::addMember(const elVec3& start) {
    auto member = std::make_unique<gaOrbitRingMember>();
    member->startPosition = member->ringPosition = start;
    member->ring = this;
    members.push_back(std::move(member));
    return members.back().get();
}

void gaOrbitRing::restart() {
    for (const auto& member : members) member->ringPosition = member->startPosition;
}

elVec3 gaOrbitRing::velocityAt(const elVec3& position) const {
    const elVec3 offset = position - centre;
    // d/dt of a turn by -turnRate x 2 pi radians a second: (0, 0, 1) x offset at that rate.
    return elVec3(-offset.y, offset.x, 0.0f) * (-turnRate * kTwoPi);
}
