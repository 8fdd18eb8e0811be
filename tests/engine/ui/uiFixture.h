/*
 * Test doubles and a shared fixture for the UI tests. FakeInputDevice exposes held and pressed
 * masks and a pointer that a test sets directly, and FakeInputManager holds four of them.
 * RecordingAudio logs the name and volume of each sound played. UiFixture starts a null renderer
 * and a graphics device and puts the fixture fonts' texture packs in in-memory files. A test sets
 * device fields, runs an update, then calls settle() so that presses last one update;
 * addBlockFonts writes solid-glyph textures and the font script for tests that draw pixels.
 */
#pragma once

// Header only: the UI tests share it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/elAudioManager.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/input/elInputDevice.h"
#include "engine/input/elInputManager.h"
#include "engine/scene/wsTextureSet.h"
#include "engine/ui/elUIFont.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/engine/ui/fixtureFonts.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elFontWriter.h"
#include "tools/elTexturePackWriter.h"

// One player's input as a test sets it: held and newly pressed masks and a pointer.
class FakeInputDevice : public elInputDevice {
public:
    bool isDown(uint32_t mask) override { return (held & mask) != 0; }
    bool isPressed(uint32_t mask) override { return (pressed & mask) != 0; }
    // No release is ever reported; a test releases a button by clearing held.
    bool isReleased(uint32_t) override { return false; }
    bool isDirectionPressed(uint32_t mask) override { return (directionsPressed & mask) != 0; }
    // The button mask is what is held, whether or not it was pressed this update.
    uint32_t getButtonMask() override { return held; }
    uint32_t getDirectionMask() override { return directions; }
    uint32_t getPressedMask() override { return pressed; }
    uint32_t getDirectionPressedMask() override { return directionsPressed; }
    elVec2 getStick(int32_t) override { return {}; }
    float getTrigger(int32_t) override { return 0.0f; }
    bool wasPointerUsed() override { return pointerUsed; }
    elVec2 getPointerPosition() override { return pointer; }
    float getPointerAngle() override { return pointerAngle; }
    bool isPointerInside() override { return pointerInside; }
    void rumblePulse() override { ++rumbles; }
    elInputDeviceX360* getPadDevice() override { return nullptr; }
    elInputDevicePC* getPCDevice() override { return nullptr; }

    // A press this update that stays held.
    void press(uint32_t mask) {
        // Setting both makes the button count as pressed on this update and as held on the updates
        // after settle().
        held |= mask;
        pressed |= mask;
    }
    // The next update: nothing newly pressed, held buttons stay.
    void settle() {
        // Held buttons and held directions stay; only what is new this update is cleared.
        pressed = 0;
        directionsPressed = 0;
    }
    void pointAt(float x, float y) {
        // Marks the pointer both used and inside; before this call it is unused, outside and at
        // -1, -1.
        pointerUsed = pointerInside = true;
        pointer = elVec2(x, y);
    }

    uint32_t held = 0, pressed = 0, directions = 0, directionsPressed = 0;
    bool pointerUsed = false, pointerInside = false;
    elVec2 pointer{-1.0f, -1.0f};
    float pointerAngle = 0.0f;
    int rumbles = 0;
};

class FakeInputManager : public elInputManager {
public:
    elInputDevice* getDevice(int32_t index) override {
        // Indices 0 to 3 map to the four devices, and any other index gives null.
        return index >= 0 && index < 4 ? &devices[index] : nullptr;
    }
    uint32_t getActiveDeviceMask() override { return activeMask; }
    void setEnabledMask(uint32_t) override {}
    // All four devices report enabled, and setEnabledMask is ignored, so tests cannot change this.
    uint32_t getEnabledMask() override { return 0xF; }
    void refresh() override {}

    FakeInputDevice devices[4];
    // Only device 0 is active unless a test changes the mask.
    uint32_t activeMask = 1;
};

// Records the names of the sounds played; plays nothing.
class RecordingAudio : public elAudioManager {
public:
    elSSP<elAudio>& createSound(elSSP<elAudio>& out, const elAudioName&, int32_t,
                                uint32_t) override {
        // No sound object is made; out is returned as the caller passed it.
        return out;
    }
    elSSP<elMusic>& createMusic(elSSP<elMusic>& out, const elAudioName&, bool, int32_t,
                                uint32_t) override {
        return out;
    }
    elSSP<elAudio>& playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t, float volume,
                              float, const elVec3* position, uint32_t) override {
        // Every play is recorded before the checks. A position makes the test fail, as does a
        // volume other than 1 unless anyVolume is set.
        played.push_back(name.getString());
        volumes.push_back(volume);
        if (!anyVolume) {
            EXPECT_EQ(volume, 1.0f);
        }
        EXPECT_EQ(position, nullptr);
        return out;
    }
    void setListenerCount(uint32_t) override {}
    uint32_t getListenerCount() override { return 0; }
    void setListenerTransform(uint32_t, const elMatrix34&) override {}
    float findNearestListener(const elVec3&, uint32_t*) override { return 0.0f; }
    void prepareAll() override {}
    void preloadSound(elAudioName) override {}
    void loadWaveBatch(const elAudioName&) override {}
    void releaseAll() override {}
    void unloadSound(elAudioName) override {}
    void setCategoryVolume(uint32_t, float) override {}
    void setCategoryVolumes(uint32_t, float) override {}
    float getCategoryVolume(uint32_t) override { return 1.0f; }
    void setCategoryPitch(uint32_t, float) override {}
    void fadeCategoryVolume(uint32_t, float, float) override {}
    void playCategories(uint32_t) override {}
    void pauseCategories(uint32_t) override {}
    void stopCategories(uint32_t) override {}
    void setReverb(bool, float, uint32_t) override {}
    void setLowPass(int32_t, uint32_t) override {}
    void teleportSounds() override {}
    void enableReverb(bool) override {}
    wsWaveBatchTable* getWaveBatchTable() override { return nullptr; }

    std::vector<std::string> played;
    std::vector<float> volumes;
    // Set by tests of sounds that play at other volumes.
    bool anyVolume = false;
};

// The fixture fonts for pictures drawn through OpenGL: glyphs are solid blocks, so texts show as
// bars; every font table of the UI manager is one of the two fixture fonts.
inline void addBlockFonts(MemoryFileManager& files) {
    elPicture atlas(512, 64);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 8; x < 512; ++x) {
            uint8_t* p = atlas.pixel(x, y);
            p[0] = p[1] = p[2] = p[3] = (x - 8) % 12 < 10 ? 255 : 0;
        }
    elTexturePackWriter text;
    text.addPicture("text", atlas, false);
    files.add("graphics/test/fonts/batchTextures.brres", text.write());
    elTexturePackWriter buttons;
    // The button picture stays blank, so button glyphs draw nothing in these tests.
    buttons.addPicture("buttons", elPicture(256, 32), false);
    files.add("graphics/test/buttons/batchTextures.brres", buttons.write());
    std::vector<elFontTable> tables;
    for (int32_t i = 0; i < elUIManager::kFontTableCount; ++i) {
        const char* name = elUIManager::kFontTables[i];
        tables.push_back(i < 11 ? fixtureTextFont(name) : fixtureButtonFont(name));
    }
    // Written last, after the packs, as the same script fixtureFontScript builds.
    files.add("scripts/config/ui.luac", elWriteFontScript(tables));
}

// The graphics device on a null renderer with the screen its command line names, files in
// memory holding the fixture fonts' texture packs, injected input and recorded sounds.
struct UiFixture : testing::Test {
    // The screen argument reaches the null renderer as its command line; it is "-720" unless a
    // derived fixture passes another.
    explicit UiFixture(const char* screen = "-720") : null(screen) {}
    void SetUp() override {
        ASSERT_TRUE(null.created);
        // Purged first so that no texture set cached by an earlier test stays in use in place of
        // the packs added below.
        wsTextureSetCache::instance().purge();
        elTexturePackWriter text;
        // Blank pictures of 512 x 64 and 256 x 32: the fonts read their texture widths from them,
        // but draw no ink.
        text.addPicture("text", elPicture(512, 64), false);
        files.add("graphics/test/fonts/batchTextures.brres", text.write());
        elTexturePackWriter buttons;
        buttons.addPicture("buttons", elPicture(256, 32), false);
        files.add("graphics/test/buttons/batchTextures.brres", buttons.write());
    }
    void TearDown() override { wsTextureSetCache::instance().purge(); }

    // Turns a writer table into the glyph descriptions the font constructor takes, widening each
    // field to float and the condensed flag to 1 or 0.
    static std::vector<elUIFontGlyphDescription> descriptions(const elFontTable& table) {
        std::vector<elUIFontGlyphDescription> out;
        for (const elFontGlyph& g : table.glyphs)
            out.push_back({int32_t(g.code), float(g.x), float(g.y), float(g.width), float(g.height),
                           float(g.xOffset), float(g.yOffset), float(g.advance),
                           uint8_t(g.condensed ? 1 : 0)});
        return out;
    }
    // Builds a font straight from a table, without a script, for tests of a single font; its
    // colour flag becomes 1 or 0.
    static elSSP<elUIFont> makeFont(const elFontTable& table, int32_t index = 0) {
        return new elUIFont(elTextureResource(table.resource.c_str()),
                            elTextureResource(table.texture.c_str()), descriptions(table),
                            table.colour ? 1 : 0, index);
    }

    // Members are built in this order and destroyed in reverse, so the null renderer exists before
    // the graphics device and outlives it.
    NullRenderer null;
    wsGraphicsDevice device;
    MemoryFileManager files;
    FakeInputManager input;
    RecordingAudio audio;
};
