#pragma once

#include "engine/core/elPooled.h"
#include "engine/physics/elPlane3dPrimitive.h"

// The plane the collision device makes: its blocks come from a pool of two.
class wsPlane3dPrimitive final : public elPlane3dPrimitive, public elPooled<wsPlane3dPrimitive, 2> {
public:
    using elPlane3dPrimitive::elPlane3dPrimitive;
    using elPooled<wsPlane3dPrimitive, 2>::operator new;
    using elPooled<wsPlane3dPrimitive, 2>::operator delete;
};
