/*
 * Sorts collision hits nearest first, using each hit's distance as the sort key.
 */
#include "engine/physics/elCollisionHit.h"

#include "engine/physics/elStableSort.h"

void sortHitsByDistance(elCollisionHitList& hits) {
    stableSortByKey(hits.begin(), hits.end(),
                    [](const elCollisionHit& hit) { return hit.distance; });
}
