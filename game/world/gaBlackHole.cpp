#include "game/world/gaBlackHole.h"

#include "game/world/gaLevelReader.h"

namespace {
constexpr float kLimit = gaLevelReader::kLimit;
}  // namespace

gaBlackHole::gaBlackHole(const elScriptValue& entry, gaLevelReader& reader) {
    position = reader.vector(entry, "Pos", {});
    innerRadius = startInnerRadius = reader.number(entry, "InnerRadius", 0.0f, 0.0f, kLimit);
    middleRadius = startMiddleRadius = reader.number(entry, "MiddleRadius", 0.0f, 0.0f, kLimit);
    outerRadius = startOuterRadius = reader.number(entry, "OuterRadius", 0.0f, 0.0f, kLimit);
    mass = startMass = reader.number(entry, "Mass", 0.0f);
    massChangeRate = reader.number(entry, "MassChangeRate", 0.0f);
    radiusChangeRate = reader.number(entry, "RadiusChangeRate", 0.0f);
    freezeAtStart = reader.boolean(entry, "FreezeAtStart", true);
}

void gaBlackHole::reset() {
    innerRadius = startInnerRadius;
    middleRadius = startMiddleRadius;
    outerRadius = startOuterRadius;
    mass = startMass;
}

void gaBlackHole::update(float dt, bool launched) {
    if (freezeAtStart && !launched) return;
    // The spheres grow in proportion to the inner one; without an inner sphere there is no
    // proportion to keep, and the black hole keeps its size.
    if (startInnerRadius > 0.0f) {
        innerRadius += radiusChangeRate * dt;
        const float c = innerRadius / startInnerRadius;
        middleRadius = startMiddleRadius * c;
        outerRadius = startOuterRadius * c;
    }
    mass += massChangeRate * dt;
}
