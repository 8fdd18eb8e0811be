/*
 * Drives the audio manager through the shared audio fixture, covering start-up failures injected
 * with the platform test hooks, listener bookkeeping, category volumes and fades, focus pausing,
 * category commands and the decode-buffer pool. StartUpTest turns off the fixture's own
 * initialisation, so each test can arm hooks or install a test backend before it calls init()
 * itself. The start-up tests read back the messages the fixture collects. A failed start must
 * still leave a manager that accepts sounds and updates while producing nothing. The focus test
 * flips the file-level inFront flag between updates, and foreground() hands that flag to the
 * manager.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cfloat>
#include <string>

#include "engine/audio/wsAudio.h"
#include "engine/audio/wsAudioVoice.h"
#include "platform/audio/pfAudioTestHooks.h"
#include "tests/engine/audio/audioFixture.h"

namespace {

class ManagerTest : public AudioFixture {};

// A manager whose initialisation each test runs itself.
class StartUpTest : public AudioFixture {
protected:
    bool initialise() const override { return false; }
};

// The focus flag the manager polls through foreground(). It outlives each test, so the test that
// uses it sets it first.
bool inFront = true;
bool foreground() { return inFront; }

}  // namespace

TEST_F(StartUpTest, EachFailedStepShowsOneMessageAndLeavesTheGameSilent) {
    const struct {
        std::atomic<int>* hook;
        int failures;
        const char* message;
    } cases[] = {
        {&pfAudioTestHooks::engineCreationFailures, 1, "XAudio2Create() failed: E_FAIL"},
        {&pfAudioTestHooks::deviceOpenFailures, 3,
         "Audio disabled - createMasteringVoice() failed: XAUDIO2_E_DEVICE_INVALIDATED"},
        {&pfAudioTestHooks::deviceDetailsFailures, 1,
         "GetDeviceDetails() failed: XAUDIO2_E_DEVICE_INVALIDATED"},
    };
    elWaveBatchWriter writer;
    writer.addPcm16("any", 48000, 1, rampSamples(100));
    addBank("audio/audio.wavebatch", writer);
    for (const auto& c : cases) {
        // Messages are cleared for each case, so each case is checked for exactly one message of
        // its own.
        messages.clear();
        wsAudioManager* failing = manager;
        // Arming a hook with a count makes that many matching platform calls fail. Three
        // device-open failures make init fail, where the single one in
        // MasteringVoiceFallsBackToStereo does not.
        c.hook->store(c.failures);
        EXPECT_FALSE(failing->init()) << c.message;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(failing->engine(), nullptr);
        // A failed manager hands out no voices, and a one-shot asked for on it is dropped by the
        // next update instead of staying in the list.
        EXPECT_EQ(failing->acquireSourceVoice(48000, 16, 1), nullptr) << "silent, not broken";
        elSSP<elAudio> s;
        failing->playSound(s, elAudioName("any"), 0, 1.0f, 0.0f, nullptr, 0);
        failing->update(1, 0.016f);
        EXPECT_TRUE(failing->oneShots().empty()) << "one-shots that cannot play are reaped";
        // Each case needs a manager on which init() has not run yet. The fixture's pointer itself
        // is replaced, not a copy, so the next case and the fixture see the new manager.
        delete manager;
        manager = new wsAudioManager;
    }
}

// The device backend with no output to open: one message, then a silent but working game.
TEST(wsAudioManagerDevice, WithoutAnAudioDeviceTheGameRunsSilent) {
    // SDL reads SDL_AUDIODRIVER to choose its audio driver, so naming one that does not exist
    // leaves the device backend nothing to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> messages;
    pfSetMessageBoxHook([&](const char* text, const char*) { messages.push_back(text); });
    // Clearing the factory drops any test backend, so the manager takes its device backend.
    pfAudioBackend::setFactory(nullptr);
    {
        wsAudioManager manager;
        EXPECT_FALSE(manager.init());
        ASSERT_EQ(messages.size(), 1u);
        // rfind at position 0 matches only at the start, so this checks the message prefix
        // whatever error text follows it.
        EXPECT_EQ(messages[0].rfind("XAudio2Create() failed: ", 0), 0u) << messages[0];
        elSSP<elAudio> s;
        manager.playSound(s, elAudioName("ui/click"), 0, 1.0f, 0.0f, nullptr, 0);
        elSSP<elMusic> m;
        // Music is created and played on the failed manager as well, so the silent game's calls
        // all still run.
        manager.createMusic(m, elAudioName("theme"), true, 0, 1);
        m->play();
        manager.update(1, 0.016f);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_TRUE(manager.oneShots().empty());
    }
    // The hook and the variable are restored so later tests in the process get the normal setup.
    pfSetMessageBoxHook({});
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(StartUpTest, MasteringVoiceFallsBackToStereo) {
    pfAudioTestHooks::deviceOpenFailures = 1;
    // The test backend offers 6 channels at 96000 Hz. After one failed open, the manager opens 2
    // channels at 48000 Hz without a message, and the decode pool still holds 32 buffers.
    pfTestAudioBackend::install(6, 96000);
    ASSERT_TRUE(manager->init());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(pfTestAudioBackend::current()->channels(), 2u);
    EXPECT_EQ(pfTestAudioBackend::current()->sampleRate(), 48000u);
    EXPECT_EQ(manager->outputChannels(), 2u);
    EXPECT_EQ(manager->decodeBufferCount(), 32u);
}

TEST_F(ManagerTest, NearestListenerAndIndexChecks) {
    uint32_t index = 9;
    // With no listeners the result is FLT_MAX, and the index is overwritten with 0 in place of 9.
    EXPECT_EQ(manager->findNearestListener(elVec3(1, 2, 3), &index), FLT_MAX);
    EXPECT_EQ(index, 0u);
    // The count is clamped, so 9 becomes 4.
    manager->setListenerCount(9);
    EXPECT_EQ(manager->getListenerCount(), 4u);
    elMatrix34 t;
    const elVec3 places[4] = {{10, 0, 0}, {-2, 0, 0}, {2, 0, 0}, {0, 50, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        t.translation() = places[i];
        manager->setListenerTransform(i, t);
    }
    // Index 7 is not below the count of 4, so this call changes nothing.
    manager->setListenerTransform(7, t);  // ignored
    // The result is the squared distance. From the origin the listeners are 10, 2, 2 and 50 away,
    // so the nearest gives 2 squared, 4.0. From (9,0,0) the nearest is (10,0,0), 1 away, which
    // squares to 1.0.
    EXPECT_FLOAT_EQ(manager->findNearestListener(elVec3(), &index), 4.0f);
    EXPECT_EQ(index, 1u) << "equal distances: the lower index";
    EXPECT_FLOAT_EQ(manager->findNearestListener(elVec3(9, 0, 0), nullptr), 1.0f);

    // Category 40 lies outside the 32 categories, so the set is dropped and reading it gives the
    // default 1.0.
    manager->setCategoryVolume(40, 0.5f);
    EXPECT_EQ(manager->getCategoryVolume(40), 1.0f);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(manager->getCategoryVolume(i), 1.0f);
}

TEST_F(ManagerTest, FadesRunOnTheClampedStep) {
    // With mask 0 and duration 0, every one of the 32 categories takes 0.25 at once.
    manager->fadeCategoryVolume(0, 0.25f, 0.0f);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(manager->getCategoryVolume(i), 0.25f);
    // Category 3 fades from 0.25 to 1.25 over one second, a rate of 1.0 per second.
    manager->fadeCategoryVolume(1u << 3, 1.25f, 1.0f);
    manager->setCategoryVolume(3, 0.0f);  // a set does not stop the fade
    update(7, 0.1f);                      // 7 frames count as 4: 0.4 s
    // The fade keeps its start value 0.25 despite the set to 0, and 4 counted frames of 0.1 s add
    // 0.4.
    EXPECT_FLOAT_EQ(manager->getCategoryVolume(3), 0.25f + 0.4f);
    // Four more frames of 0.15 s add 0.6, which brings the elapsed time to exactly 1.0 s and the
    // volume to the target 1.25.
    update(4, 0.15f);
    EXPECT_FLOAT_EQ(manager->getCategoryVolume(3), 1.25f);
    update(4, 0.15f);
    EXPECT_FLOAT_EQ(manager->getCategoryVolume(3), 1.25f) << "a finished fade stays";
}

TEST_F(ManagerTest, ListenerRecordsAreLeftHandedWithPlausibleVelocity) {
    manager->setListenerCount(1);
    elMatrix34 t;
    t.rows[1] = elVec3(0, 2, 0.5f);  // up, not yet perpendicular to the front
    t.rows[2] = elVec3(0, 0, 3);
    t.translation() = elVec3(1, 2, 3);
    manager->setListenerTransform(0, t);
    // The first update records the start position, and the move happens before the second update.
    update(1, 1.0f);
    t.translation() = elVec3(101, 2, 3);
    manager->setListenerTransform(0, t);
    // 100 units over 2 frames of 1 s is 50 units per second. x is negated for the left-handed
    // record, giving position -101 and velocity -50. The front is normalised and the up is made
    // perpendicular to it.
    update(2, 1.0f);
    const pf3dListener& record = manager->listenerRecord(0);
    EXPECT_FLOAT_EQ(record.position.x, -101.0f);
    EXPECT_FLOAT_EQ(record.velocity.x, -50.0f);
    EXPECT_FLOAT_EQ(record.orientFront.z, 1.0f);
    EXPECT_FLOAT_EQ(record.orientTop.y, 1.0f);
    EXPECT_FLOAT_EQ(record.orientTop.z, 0.0f);
    t.translation() = elVec3(301, 2, 3);
    manager->setListenerTransform(0, t);
    update(1, 1.0f);
    EXPECT_EQ(record.velocity.x, 0.0f) << "200 units in a second is a jump";
}

TEST_F(ManagerTest, FocusLossPausesSoundsAndFadesUntilItReturns) {
    elWaveBatchWriter writer;
    writer.addPcm16("hum", 48000, 1, rampSamples(4000));
    addBank("audio/audio.wavebatch", writer);
    // The manager is hooked to the file's flag so the test decides when the game is in the
    // background.
    manager->setForegroundTest(&foreground);
    inFront = true;
    elSSP<elAudio> s;
    manager->createSound(s, elAudioName("hum"), 0, 1);
    s->looping = true;
    s->play();
    update();
    // This consumes frames 0 to 99 of the ramp, so playback stands at frame 100 when focus goes.
    render(100);
    // Category 0 (mask 1) fades to 0 over 1 s, starting just before focus is lost.
    manager->fadeCategoryVolume(1, 0.0f, 1.0f);
    inFront = false;
    update(1, 0.5f);
    EXPECT_TRUE(manager->isPausedByFocus());
    // Rendering while paused does not advance the sound, as the later resume at frame 100 shows.
    EXPECT_EQ(render(50)[0], 0.0f) << "stopped while in the background";
    update(1, 0.5f);
    EXPECT_EQ(manager->getCategoryVolume(0), 1.0f) << "fades wait in the background";
    inFront = true;
    update(1, 0.5f);
    EXPECT_FALSE(manager->isPausedByFocus());
    // Of the three half-second updates, only the one where focus returns moves the fade, from 1.0
    // to 0.5. The resumed sample is scaled by that 0.5.
    EXPECT_FLOAT_EQ(manager->getCategoryVolume(0), 0.5f);
    EXPECT_FLOAT_EQ(render(1)[0], rampSamples(4000)[100] / 32768.0f * 0.5f)
        << "resumes where it stopped";
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(ManagerTest, CategoryCommandsReachTheSelectedObjects) {
    elSSP<elAudio> a;
    elSSP<elAudio> b;
    // a has mask 1 (category 0) and b has mask 2 (category 1).
    manager->createSound(a, elAudioName("a"), 0, 1);
    manager->createSound(b, elAudioName("b"), 0, 2);
    // Mask 2 reaches only b. Mask 0 below also reaches a, so it selects every object.
    manager->playCategories(2);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    manager->playCategories(0);
    EXPECT_TRUE(a->isPlaying());
    manager->pauseCategories(1);
    // The pause is checked through the requested state, which is set at once without an update.
    EXPECT_EQ(static_cast<wsAudio*>(a.get())->requestedState(), wsAudio::paused);
    manager->stopCategories(0);
    EXPECT_FALSE(b->isPlaying());
    a->teleported = false;
    manager->teleportSounds();
    EXPECT_TRUE(a->teleported);
    EXPECT_EQ(manager->registeredObjects().size(), 2u);
    // Releasing the last handle unregisters the sound, leaving b as the only entry.
    a.release();
    EXPECT_EQ(manager->registeredObjects().size(), 1u);
    EXPECT_EQ(manager->registeredObjects()[0], static_cast<wsAudio*>(b.get()));
}

TEST_F(ManagerTest, DecodeBuffersComeFromAPoolOf32) {
    uint32_t capacity = 0;
    int16_t* taken[32];
    // The pool hands out exactly 32 buffers of 16384 samples each, and the capacity is written
    // through the reference.
    for (int16_t*& buffer : taken) {
        buffer = manager->popDecodeBuffer(capacity);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(capacity, 16384u);
    }
    capacity = 7;
    EXPECT_EQ(manager->popDecodeBuffer(capacity), nullptr);
    EXPECT_EQ(capacity, 7u) << "no capacity written for an empty pool";
    // Returning all 32 buffers restores the full count.
    for (int16_t* buffer : taken) manager->pushDecodeBuffer(buffer);
    EXPECT_EQ(manager->decodeBufferCount(), 32u);
}
