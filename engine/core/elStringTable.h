#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/elSingleton.h"

// The localised texts of the game, addressed by key. A key index ("strings/tokens.dat") lists
// every key once in 256 hash buckets and names the string groups; each group has one text file
// per language ("strings/<group>/<language>.str") with its texts in key order. Keys are looked up
// ignoring case, and "<key>_PC" is tried first so that the PC can override any text.
//
// Both files come from outside: they are checked in full when read, and a malformed key index
// leaves the table empty (every key then reads as missing). Game thread only.
class elStringTable : public elSingleton<elStringTable> {
public:
    static constexpr int32_t kLanguageCount = 19;
    static constexpr int32_t kAvailableLanguages = 0xA77;
    static constexpr uint32_t kMaxGroups = 32;

    // Makes the table when there is none yet.
    static void create();

    elStringTable();
    ~elStringTable() override;
    elStringTable(const elStringTable&) = delete;
    elStringTable& operator=(const elStringTable&) = delete;

    // Reads the key index through the file manager; false (and an empty table) when it is
    // missing or malformed.
    bool loadIndex();
    // The same from the file's bytes.
    bool parseIndex(const uint8_t* bytes, size_t size);

    // Chooses the language unless one is current, and loads group 0's texts in it.
    void selectLanguage();
    // Fills a group's texts from the bytes of its text file; stops at the first text the bytes
    // or the group's text buffer cannot hold (the keys after it have no text). True when every
    // key of the group got its text.
    bool loadGroupTexts(uint32_t group, const uint8_t* bytes, size_t size);
    // Frees the texts of the groups in the mask.
    void unloadGroups(uint32_t mask);
    // The language index for the system's language, with fallbacks to available languages.
    int32_t chooseLanguage() const;

    // The key's index; -2 for an empty key, -1 when it is not in the table.
    int32_t lookup(const char* key) const;
    // "" for an empty key, " " for a key not in the table, "(ERROR)" when the key's group is
    // not loaded, else the key's text.
    const char16_t* getText(const char* key) const;

    int32_t currentLanguage() const { return currentLanguage_; }
    int32_t defaultLanguage() const { return defaultLanguage_; }
    int32_t availableLanguages() const { return availableLanguages_; }
    uint32_t loadedGroups() const { return loadedGroups_; }
    uint32_t characterWidth() const { return characterWidth_; }
    uint32_t groupCount() const { return static_cast<uint32_t>(groups_.size()); }
    uint32_t keyCount() const { return static_cast<uint32_t>(keyTexts_.size()); }

    // The folder code of a language index ("gb", "us", ...), null outside 0..18.
    static const char* languageCode(int32_t index);

private:
    struct Group {
        std::string name;
        uint32_t keyCount = 0;
        uint32_t textUnits = 0;  // size of the text buffer, in 16-bit units
        std::unique_ptr<char16_t[]> texts;
    };

    int32_t findKey(const char* key) const;
    void clearIndex();
    void loadGroupFile(uint32_t group, int32_t language);

    int32_t currentLanguage_ = -1;
    int32_t defaultLanguage_ = 0;
    int32_t availableLanguages_ = -1;
    uint32_t loadedGroups_ = 0;
    char platformSuffix_[32] = "_PC";
    uint32_t characterWidth_ = 0;
    std::vector<Group> groups_;
    std::vector<uint8_t> keyBlob_;
    // Byte offset of each bucket in the key blob; entry 256 is the blob's end.
    uint32_t bucketOffsets_[257] = {};
    uint32_t bucketFirstKeys_[256] = {};
    std::vector<const char16_t*> keyTexts_;
    std::vector<uint8_t> keyGroups_;
};

// The key hash: h = 5381, then h = h * 33 + (byte & 0xDF) for each byte. Buckets use its low byte.
uint32_t hashStringKey(const char* key);
