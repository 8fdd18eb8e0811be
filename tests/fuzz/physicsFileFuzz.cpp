// A physics file (".bullet") read through the file manager into a body's shape, as bodies made
// from files are: the file check, then Bullet's importer on what the check lets through. A body
// that got a shape goes into the world beside a ball, falls for a few steps and is ray-tested.
#include "engine/physics/elPhysBody.h"
#include "engine/physics/elPhysFileCheck.h"
#include "engine/physics/elPhysWorld.h"
#include "tests/support/memoryFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static elPhysWorld* world = new elPhysWorld(1.0f / 30.0f);
    MemoryFileManager files;
    files.add("graphics/fuzz.bullet", std::string(reinterpret_cast<const char*>(data), size));
    isReadablePhysicsFile(data, size);

    elMatrix34 place;
    place.translation() = elVec3(0.0f, 2.0f, 0.0f);
    elPhysBody body{elPhysName("fuzz")};
    body.createFromBulletFile(elPhysResource(bulletFilePath("fuzz").c_str()), 50.0f, place, 10.0f);
    if (!body.hasShape()) return 0;
    elPhysBody ball{elPhysName("ball")};
    ball.createSphere(1.0f, elMatrix34(), 0.0f, elVec3(1.0f, 1.0f, 1.0f), elVec3());
    world->addBody(&ball, 1, -1);
    world->addBody(&body, 1, -1);
    elPhysWorld::scaledStep = 1.0f / 30.0f;
    for (int i = 0; i < 3; ++i) world->step();
    elPhysWorld::scaledStep = 0.0f;
    elPhysRayHitList hits;
    body.rayTest(elVec3(-10.0f, 2.0f, 0.0f), elVec3(10.0f, 2.0f, 0.0f), hits, 1, -1);
    world->contactPairTest(&body, &ball);
    return 0;
}
