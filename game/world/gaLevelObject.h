#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elVec3.h"
#include "game/core/gaEffectAnchor.h"
#include "game/core/gaLevelServices.h"

class elPhysBody;
class elScriptValue;
class gaLevelReader;
class gaLevelWorld;
struct gaOrbitRingMember;

// A level object: the state every simulated thing of a level shares (position, velocity, radii,
// mass, energy, the orbit it rides and the objects riding on it) and the virtual operations
// through which the world steps, collides and resets objects without knowing their class. A
// plain body (planet, rock, type 1 or 10) is a gaLevelObject itself; suns and the other kinds
// derive from it. Objects are owned by the world; links between them are plain pointers the
// world keeps valid for the level's lifetime. Game thread only.
class gaLevelObject : public gaObject, public gaEffectAnchor {
public:
    enum Type : int32_t {
        kSun = 0,
        kPlain = 1,
        kPlasma = 2,
        kStation = 3,
        kBelt = 4,
        kForceFieldNode = 5,
        kMeteor = 6,
        kMine = 7,
        kBlackHole = 8,
        kTutorialMarker = 9,
        kPlainWide = 10,
        kMadeByCode = 11,
    };
    // The states only plasma keeps: free, held in the ship's chain, fired, absorbed by a sun.
    enum PlasmaState : int32_t {
        kPlasmaFree = 0,
        kPlasmaHeld = 1,
        kPlasmaFired = 2,
        kPlasmaAbsorbed = 3,
    };

    gaLevelObject();
    ~gaLevelObject() override;
    gaLevelObject(const gaLevelObject&) = delete;
    gaLevelObject& operator=(const gaLevelObject&) = delete;

    // The common keys of a level-table entry. itemAngle is the AutoSet angle in radians (-1 for
    // an entry that is not an AutoSet item), itemNumber the 0-based item within its set. Bad
    // values are reported through the reader.
    void readParameters(const elScriptValue& entry, gaLevelReader& reader, bool autoSetItem,
                        float itemAngle, int32_t itemNumber, int32_t worldIndex);

    // gaObject
    void setActive(bool on) override;
    void setVisible(bool) override {}
    void reset() override;
    void triggerFlare(int32_t) override {}
    float getRadius() const override { return radius; }
    elVec3 getPosition() const override { return position; }
    bool isFreePlasma() const override { return false; }

    // gaEffectAnchor: effects follow an active object, upright at its position.
    bool isEffectAnchorActive() const override { return isActive(); }
    elMatrix34 getEffectTransform(bool) const override {
        elMatrix34 m;
        m.translation() = position;
        return m;
    }

    // The models an object keeps itself, made with the level's visuals and released with them
    // (most objects' models are the world's, which finds them by index).
    virtual void createVisuals() {}
    virtual void releaseVisuals() {}
    // One fixed step of the object's own motion.
    virtual void update();
    virtual void updatePaused() {}
    // Explodes: leaves the object inactive with a break sound (a mine's blast) and an
    // explosion; with notify the script hears "objectDestroyed".
    virtual void destroy(bool notify);
    // The explosion effect at the object, drawn a little toward the camera: as large as the
    // object (a mine's half its reach).
    void spawnExplosionEffect();
    virtual float getTouchRadius() const { return touchRadius; }
    // The radius of the world's on-screen test.
    virtual float getCullRadius() const { return radius; }
    virtual float getMass() const { return mass; }
    virtual float getEnergy() const { return energy; }
    virtual bool isSun() const { return false; }
    virtual bool isPlasma() const { return false; }
    virtual bool isStation() const { return false; }
    virtual bool isPlanet() const { return planet; }
    virtual bool isMeteor() const { return false; }
    virtual bool isMine() const { return false; }
    virtual bool isDestructible() const { return destructible; }
    virtual bool isUnreachable() const { return false; }
    virtual bool isDwarfPlanet() const { return dwarf && isPlanet(); }
    virtual bool isFired() const { return false; }
    // Plasma: this packet and every packet merged into it were fired.
    virtual bool isChainFired() const { return false; }
    virtual bool isHeld() const { return false; }
    virtual bool hasFollowTarget() const { return false; }
    // Plasma homes on the target (null: it stops homing); other objects ignore it.
    virtual void setFollowTarget(gaLevelObject*) {}
    // Plasma: the number of packets in its chain, itself included; 0 for other objects.
    virtual int32_t getChainLength() const { return 0; }
    // Plasma: this packet and its chain take the plasma state; other objects ignore it.
    virtual void setChainState(int32_t) {}
    // Plasma: goes on the world's respawn queue with its chain when it may come back.
    virtual void queueRespawn() {}
    // Lost plasma waiting to come back still counts toward the level's balance.
    virtual bool isQueuedForRespawn() const { return false; }
    virtual bool isActive() const { return active; }
    virtual bool isStatic() const { return staticObject; }
    virtual bool isAttached() const { return attachedTo != nullptr; }
    virtual bool canBeCaptured() const { return true; }
    virtual float getGravityFactor() const { return 1.0f; }
    virtual void absorbPlasma(gaLevelObject*) {}
    // A shock wave of that radius about centre passes; a belt's breakable rocks (any rocks, for
    // a super-nova) break where it reaches them. Other objects are no belts and feel nothing.
    virtual void feelWave(const elVec3&, float, bool) {}
    virtual void setOrbitParent(gaLevelObject*) {}
    // The object's place on the ring of the AutoSet that made it (plasma rides it).
    virtual void setRingMember(gaOrbitRingMember*) {}

    // Starts orbiting centre (null leaves the orbit).
    virtual void attachTo(gaLevelObject* centre);
    virtual void detach();
    virtual bool overlaps(const gaLevelObject& other) const;
    // Moves along the orbit and carries the attached objects, recursively.
    virtual void updateAttached();
    virtual void keepInsideField();

    // The body of the model's physics file, "graphics/<model>.bullet", scaled to the object's
    // radius, when the data has that file and it gives a shape; otherwise none, and the ship
    // measures its touches by distance.
    void createPhysicsBody();
    void releasePhysicsBody();
    // The body, if any, takes the object's place at rest.
    void placePhysicsBody();

    void moveBy(const elVec3& offset, bool recursive);
    // The object is the ship's own body.
    bool isShipBody() const;
    // The model's name in lower case: the data's names are matched without regard to case.
    std::string lowerModel() const;
    // Lets the ship riding on this object move onto a moon of it whose ring it runs along
    // (within a hair of the moon's tangent); true when it moved. Recursing asks the moons.
    bool handOverShipOrbit(bool recursing);
    // The segment from b to a passes within the object's radius of its centre.
    static bool segmentPassesObject(const elVec3& a, const elVec3& b, const gaLevelObject& object);
    // Gravity of attractor on other for one step.
    static void applyGravity(gaLevelObject& attractor, gaLevelObject& other);
    // Orbit values for this object going round centre with its current velocity.
    void setOrbitFromVelocity(const gaLevelObject& centre, const elVec3& relativeVelocity);

    gaLevelWorld* world = nullptr;
    int32_t type = kMadeByCode;
    elVec3 position;
    elVec3 startPosition;
    elVec3 previousPosition;
    elVec3 velocity;
    elVec3 startVelocity;
    float radius = 0.0f;
    float touchRadius = 0.0f;
    float outerRadius = 0.0f;
    float startRadius = 0.0f;
    float startOuterRadius = 0.0f;
    float mass = 0.0f;
    float startMass = 0.0f;
    float volume = 0.0f;
    float diffuseStrength = 1.0f;
    float specularStrength = 1.0f;
    float energy = 0.0f;
    float startEnergy = 0.0f;
    float captureRadius = 0.0f;
    int32_t worldIndex = 0;
    bool active = false;
    bool inverseGravity = false;
    bool castsShadows = false;
    bool dwarf = false;
    bool freezeAtStart = false;
    bool staticObject = false;
    bool killPlayer = false;
    bool planet = false;
    bool asteroid = false;
    bool destructible = false;
    bool forceAutoOrbit = false;
    bool placedOnOrbit = false;
    // Level-table markers the world turns into its launch object and blast-off camera target.
    bool launchPosition = false;
    bool blastOffCamTarget = false;
    std::string model;
    std::string name;
    std::string parentName;
    std::vector<gaLevelObject*> attachedObjects;
    gaLevelObject* attachedTo = nullptr;
    float orbitRate = 0.0f;
    int32_t orbitDirection = 0;
    float orbitRadius = 0.0f;
    std::unique_ptr<elPhysBody> physicsBody;

protected:
    void removeFromCentre();
    // The world's capture test for this object; on a capture the orbit values follow from the
    // velocity, and an AutoSet item's first centre becomes its orbit parent. True on a capture.
    bool tryCapture();
};
