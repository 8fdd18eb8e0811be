// The demo campaign played level by level through the real ship by a simple pad pilot: it aims
// the station at the nearest plasma (where a moving one will be), launches, boosts toward the
// next plasma it needs, lets the plasma home in, and fires the chain at the sun it balances once
// the line to it is clear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/core/elMath.h"
#include "game/core/gaLevelScriptHost.h"
#include "game/core/gaScriptFunctions.h"
#include "game/frontend/gaProgression.h"
#include "game/frontend/gaSaveGameManager.h"
#include "game/world/gaBlackHole.h"
#include "tests/game/player/shipFixture.h"
#include "tests/support/dataSource.h"

namespace {

using elMath::kPi;

// The shorter signed turn from one heading to another.
float turn(float from, float to) {
    float d = std::fmod(to - from, 2.0f * kPi);
    if (d > kPi) d -= 2.0f * kPi;
    if (d < -kPi) d += 2.0f * kPi;
    return d;
}

// A stick position giving that direction after the thrust stick's dead zone.
elVec2 stickFor(const elVec3& direction) {
    const float m = std::max(std::fabs(direction.x), std::fabs(direction.y));
    if (m <= 0.0f) return {};
    auto axis = [&](float c) {
        const float a = std::fabs(c) / m;
        if (a < 0.01f) return 0.0f;
        return std::copysign(0.15f + 0.6f * a, c);
    };
    return {axis(direction.x), axis(direction.y)};
}

class CampaignPlayTest : public ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        // A screen, so that a single-screen level fits its field to it as in the game.
        useScreen();
        for (const char* script : {"defines", "progression", "levels/training"}) {
            addScript(script, readDataSource(std::string("scripts/") + script + ".luac"));
        }
        ASSERT_TRUE(campaign().load());
    }
    void TearDown() override {
        // An empty context leaves the other tests an empty campaign, as they found it.
        elSSP<elScriptContext> empty(new elScriptContext());
        campaign().readCampaign(*empty);
        gaCurrentLevel::instance()->levelIndex = gaCurrentLevel::kFreePlay;
        ShipTest::TearDown();
    }
    static gaProgression& campaign() { return *gaProgression::instance(); }

    // Loads the campaign level (or, for -1, the free-play level) as the game does and starts
    // it; the level's banner, which the ship's tests leave out, would tell the script the level
    // has started.
    void playLevel(int32_t index) {
        const char* script = index == gaCurrentLevel::kFreePlay ? "levels/cma/level"
                                                                : campaign().getLevel(index).script;
        addScript(script, readDataSource(std::string("scripts/") + script + ".luac"));
        gaCurrentLevel::instance()->levelIndex = index;
        level->loadResources();
        ASSERT_EQ(level->loadFailed, 0) << script;
        start();
        step();
        callScriptFunction(*gaLevelScriptHost::instance(), "levelStarted", nullptr, nullptr);
    }

    // Energy a sun still needs: positive below its target, negative above; 0 when settled.
    static float need(const gaObjectSun& sun) {
        if (!sun.isActive() || sun.miniSun) return 0.0f;
        if (sun.energyState == gaObjectSun::kBelow) return 100.0f - sun.getEnergy();
        if (sun.energyState == gaObjectSun::kAbove) return 100.0f - sun.getEnergy();
        return 0.0f;
    }
    bool freePlasma(const gaObjectPlasma& p) const {
        return p.isActive() && p.plasmaState == gaObjectPlasma::kFree && !p.hasFollowTarget() &&
               !p.isUnreachable();
    }
    // Whether some free plasma of that sign is left.
    bool plasmaLeft(float sign) {
        for (const auto& o : world().objects) {
            auto* p = dynamic_cast<gaObjectPlasma*>(o.get());
            if (p != nullptr && freePlasma(*p) && p->getEnergy() * sign > 0.0f) return true;
        }
        return false;
    }
    // The nearest free plasma worth collecting: of the held chain's sign, or of a sign some sun
    // still needs.
    gaObjectPlasma* nextPlasma(const elVec3& from) {
        const float held = ship().getHeldEnergy();
        bool wantHot = held > 0.0f, wantCold = held < 0.0f;
        if (held == 0.0f) {
            for (gaObjectSun* sun : world().suns) {
                wantHot = wantHot || need(*sun) > 0.0f;
                wantCold = wantCold || need(*sun) < 0.0f;
            }
        }
        gaObjectPlasma* best = nullptr;
        float bestDistance = 0.0f;
        for (const auto& o : world().objects) {
            auto* p = dynamic_cast<gaObjectPlasma*>(o.get());
            if (p == nullptr || !freePlasma(*p)) continue;
            if (!(p->getEnergy() > 0.0f ? wantHot : wantCold)) continue;
            const float d = elVec3::distance(p->position, from);
            if (best == nullptr || d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
        return best;
    }
    // Where a moving packet will be when a ship at from, flying at speed, reaches it (a packet
    // riding a ring, or orbiting a body, moves on meanwhile).
    static elVec3 leadPoint(const gaObjectPlasma& p, const elVec3& from, float speed) {
        return p.position + p.velocity * (elVec3::distance(p.position, from) / speed);
    }
    // The sun the held chain should go to now, or null to keep collecting.
    gaObjectSun* fireTarget() {
        const float held = ship().getHeldEnergy();
        if (held == 0.0f) return nullptr;
        gaObjectSun* enough = nullptr;
        gaObjectSun* smallest = nullptr;
        for (gaObjectSun* sun : world().suns) {
            const float n = need(*sun);
            if (n * held <= 0.0f) continue;
            if (std::fabs(held) + 0.01f >= std::fabs(n) &&
                (enough == nullptr || elVec3::distance(sun->position, ship().position) <
                                          elVec3::distance(enough->position, ship().position))) {
                enough = sun;
            }
            if (smallest == nullptr || std::fabs(n) < std::fabs(need(*smallest))) smallest = sun;
        }
        if (enough != nullptr) return enough;
        return plasmaLeft(held) ? nullptr : smallest;
    }
    // Nothing that stops plasma lies between the ship and the sun.
    bool lineClear(const gaObjectSun& sun) {
        const elVec3 from = ship().position;
        for (const auto& o : world().objects) {
            const gaLevelObject& b = *o;
            if (&b == &sun || !b.isActive() || b.isPlasma() ||
                b.type == gaLevelObject::kTutorialMarker) {
                continue;
            }
            if (gaShip::segmentPasses(from, sun.position, b.position, b.getRadius() + 0.6f))
                return false;
        }
        for (const auto& hole : world().blackHoles) {
            if (gaShip::segmentPasses(from, sun.position, hole->position, hole->outerRadius))
                return false;
        }
        return true;
    }

    // One step of the pilot.
    void pilotStep() {
        gaShip& s = ship();
        pad().sticks[0] = pad().sticks[1] = elVec2{};
        pad().triggers[1] = 0.0f;
        pad().down = 0;
        if (s.state == gaShip::kDocked && s.aimLockTime <= 0.0f && world().launchObject) {
            const elVec3 station = world().launchObject->position;
            if (gaObjectPlasma* goal = nextPlasma(station)) {
                const elVec3 d = leadPoint(*goal, station, 2.875f) - station;
                const float heading = std::atan2(d.x, d.y);
                if (std::fabs(turn(s.getHeading(), heading)) < 0.002f && !s.stationTurning) {
                    pressPad(gaInputManager::kPadA);
                } else {
                    pad().sticks[0] = elVec2{std::sin(heading), std::cos(heading)};
                }
            }
        } else if (s.state == gaShip::kFlying) {
            gaObjectSun* sun = fireTarget();
            if (sun != nullptr && lineClear(*sun)) {
                const elVec3 d = (sun->position - s.position).normalisedSafe();
                pad().sticks[1] = elVec2{d.x, d.y};
                pad().triggers[1] = 1.0f;
            } else if (gaObjectPlasma* goal = nextPlasma(s.position)) {
                steer(leadPoint(*goal, s.position, std::max(s.velocity.length(), 3.0f)));
            }
        }
        step();
    }
    // Boosts toward the point when the ship's course strays from it.
    void steer(const elVec3& point) {
        gaShip& s = ship();
        const elVec3 u = (point - s.position).normalisedSafe();
        const float speed = s.velocity.length();
        const bool onCourse =
            s.attachedTo == nullptr && speed > 2.0f &&
            elVec3::dot(s.velocity * (1.0f / speed), u) > std::cos(4.0f * kPi / 180.0f);
        if (onCourse) return;
        const elVec3 push = s.attachedTo != nullptr ? u : u * std::max(speed, 3.0f) - s.velocity;
        pad().sticks[0] = stickFor(push);
        pad().down = gaInputManager::kPadA;
    }
};

}  // namespace

// Every campaign level is won by the pilot, well inside its three-star target. Together the
// levels hold every kind of level object and sun colour, a ring of plasma and a single-screen
// field, show every kind of shock wave, define every level-script hook and call every game
// function.
TEST_F(CampaignPlayTest, ThePilotWinsEveryLevel) {
    ASSERT_GE(campaign().getLevelCount(), 24);
    std::set<int32_t> kinds, colours, waves;
    std::string sources;
    bool blackHole = false, shower = false, link = false, ring = false, singleScreen = false;
    std::set<std::string> hooks;
    const char* const kHooks[] = {"level_load",      "levelTick",         "levelStarted",
                                  "levelReset",      "targetReached",     "objectDestroyed",
                                  "plasmaAbsorbed",  "sunStabilised",     "playerDied",
                                  "stationRotated",  "playerLaunched",    "plasmaCollected",
                                  "lowFuelTutorial", "lowShieldTutorial", "playerRespawned",
                                  "firedPlasma",     "playerBoosted",     "flareEnded"};
    for (int32_t index = 0; index < campaign().getLevelCount(); ++index) {
        const gaProgressionLevel& record = campaign().getLevel(index);
        SCOPED_TRACE(record.script);
        TearDown();
        SetUp();
        playLevel(index);
        sources += readDataSource(std::string("scripts/") + record.script + ".luac");
        for (const auto& o : world().objects) kinds.insert(o->type);
        blackHole = blackHole || !world().blackHoles.empty();
        shower = shower || !world().meteorShowers.empty();
        link = link || !world().energyLinks.empty();
        // A ring of plasma about an empty point, whose packets ride it from the start.
        for (const auto& o : world().objects) {
            const auto* p = dynamic_cast<const gaObjectPlasma*>(o.get());
            ring = ring || (p != nullptr && p->ridesRing());
        }
        // A field fitted to the screen.
        singleScreen = singleScreen || (world().singleScreen && world().fieldMaxX > 0.0f);
        for (const char* hook : kHooks) {
            if (gaLevelScriptHost::instance()->getContext()->getGlobal(hook).getType() ==
                elScriptValue::typeFunction) {
                hooks.insert(hook);
            }
        }
        for (int i = 0; i < 60 * 30 && world().endState == 0; ++i) pilotStep();
        ASSERT_EQ(world().endState, 1);
        ASSERT_EQ(world().getFinishReason(), gaLevelWorld::kReasonWon);
        const float value = record.levelType == gaProgression::kTypeTime   ? ship().flightTime
                            : record.levelType == gaProgression::kTypeFuel ? ship().fuelUsed
                                                                           : ship().damageTaken;
        std::printf("%s: type %d, result %.2f\n", record.script, record.levelType, value);
        for (const gaObjectSun* sun : world().suns) {
            colours.insert(sun->colour);
            for (int32_t kind = 0; kind < 3; ++kind) {
                if (sun->eventCounts[kind] > 0) waves.insert(kind);
            }
        }
        if (record.levelType <= gaProgression::kTypeDamage) {
            EXPECT_LE(value, record.Targets[0]);
        }
    }
    for (int32_t kind = gaLevelObject::kSun; kind <= gaLevelObject::kPlainWide; ++kind) {
        // Black holes live in a list of their own.
        if (kind != gaLevelObject::kBlackHole) {
            EXPECT_TRUE(kinds.count(kind)) << kind;
        }
    }
    EXPECT_TRUE(blackHole && shower && link);
    EXPECT_TRUE(ring && singleScreen);
    EXPECT_EQ(colours, (std::set<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(waves, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(hooks.size(), std::size(kHooks));
    sources += readDataSource("scripts/levels/training.luac");
    std::vector<const char*> functions = gameScriptFunctionNames();
    functions.insert(functions.end(),
                     {"ExecuteScript", "dofile", "elLog", "elPrint", "elAssert", "isDebug", "is3ds",
                      "isWiiU", "isRunningOniPhone", "completedCallback"});
    for (const char* function : functions) {
        EXPECT_NE(sources.find(function), std::string::npos) << function;
    }
}

// The free-play level is won too, and the sun it stabilised counts in the save game.
TEST_F(CampaignPlayTest, ThePilotWinsTheFreePlayLevel) {
    gaSaveGameChunkStats& stats = gaSaveGameManager::instance()->getStats();
    const uint32_t saved = stats.sunsSaved;
    playLevel(gaCurrentLevel::kFreePlay);
    for (int i = 0; i < 60 * 30 && world().endState == 0; ++i) pilotStep();
    ASSERT_EQ(world().endState, 1);
    EXPECT_EQ(world().getFinishReason(), gaLevelWorld::kReasonWon);
    EXPECT_EQ(stats.sunsSaved, saved + 1);
}

// A campaign level whose script is missing fails to load and ends as failed, never playing an
// empty level.
TEST_F(CampaignPlayTest, ALevelWithoutItsScriptFails) {
    gaCurrentLevel::instance()->levelIndex = 1;
    level->loadResources();
    EXPECT_EQ(level->loadFailed, 1);
    start();
    step();
    EXPECT_EQ(world().endState, 1);
    EXPECT_EQ(world().getFinishReason(), gaStateLevel::kFinishFailed);
}
