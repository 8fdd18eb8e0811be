#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/elSystem.h"

class wsSystem : public elSystem, public elSystemPC {
public:
    // Makes the system object when there is none yet.
    static void create();
    // The system object, or null before create.
    static wsSystem* get() { return static_cast<wsSystem*>(elSystem::getInstance()); }

    wsSystem();

    int32_t getLanguage() override { return languageCode_; }
    void setLanguage(int32_t code) override { languageCode_ = code; }
    const char16_t* getUserName() override { return userName_; }
    const char16_t* getUserName2() override { return userName2_; }
    void getDate(int32_t& year, int32_t& month, int32_t& day) override;
    void getTime(int32_t& hour, int32_t& minute, int32_t& second) override;
    uint64_t getFileTime() override;
    elSystemPC* getPCSystem() override { return this; }

    void requestQuit() override { quitRequested_.store(1); }
    // Polled by both thread loops; once set it stays set.
    bool isQuitRequested() const { return quitRequested_.load() != 0; }

    // The language code for a system language id (primary language in the low 10 bits).
    static int32_t languageCodeFor(uint16_t languageId);

    static constexpr int kUserNameUnits = 64;

private:
    void readUserName();

    int32_t languageCode_ = elLanguageCode::notRead;
    // Written by whichever thread asks to quit, read by both loops.
    std::atomic<uint8_t> quitRequested_{0};
    char16_t userName_[kUserNameUnits] = {};
    char16_t userName2_[kUserNameUnits] = {};
};
