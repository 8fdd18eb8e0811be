/*
 * Loads a key index into a blob of bucketed key records plus two arrays in key order (each key's
 * group, each key's text pointer), then fills each group's text buffer from that group's file in
 * the chosen language, so getText resolves a key with one bucket scan. parseIndex clears the table
 * first and only fills it once the whole index has checked out, so a malformed index leaves it
 * empty. selectLanguage and loadGroupTexts need a loaded index, because they rely on groups_,
 * keyGroups_ and characterWidth_. A text file must list its texts in the order the group's keys
 * appear in the blob.
 */
#include "engine/core/elStringTable.h"

#include <cstring>
#include <new>

#include "engine/core/elFile.h"
#include "engine/core/elFileManager.h"
#include "engine/core/elFormat.h"
#include "engine/core/elLoadFailure.h"
#include "engine/core/elSystem.h"

namespace {

// Folder codes, indexed by language index; the indices used in chooseLanguage and the availability
// mask refer to this order.
const char* const kLanguageCodes[elStringTable::kLanguageCount] = {
    "gb", "us", "fr", "ca", "it", "de", "es", "la", "nl", "ru",
    "pt", "br", "jp", "se", "no", "da", "cn", "kr", "ar"};

// Pairs of language indices that chooseLanguage falls back between when the first of a pair is not
// available.
constexpr int32_t kLanguageFrench = 2;
constexpr int32_t kLanguageCanadianFrench = 3;
constexpr int32_t kLanguageSpanish = 6;
constexpr int32_t kLanguageLatinSpanish = 7;
constexpr int32_t kLanguagePortuguese = 10;
constexpr int32_t kLanguageBrazilian = 11;

// A group record is three words (name length, key count, text bytes) before its name, so 12 bytes
// bounds how many groups the remaining bytes could describe.
constexpr uint32_t kGroupRecordBytes = 12;
constexpr uint32_t kMaxGroupNameLength = 128;
// One bucket per value of the key hash's low byte.
constexpr uint32_t kBucketCount = 256;
constexpr uint32_t kTextFileHeaderBytes = 8;
// Far beyond any real table; keeps a corrupt size from asking for gigabytes.
constexpr uint32_t kMaxTextUnits = 1u << 24;
// Cap on the key index's size; loadIndex refuses a larger file rather than cutting it.
constexpr uint32_t kMaxIndexBytes = 16u << 20;
constexpr uint32_t kTextPathLimit = 128;
constexpr uint32_t kSuffixedKeyLimit = 256;

// Sentinel texts for getText; they have static storage, so the returned pointers stay valid.
const char16_t kEmptyText[] = u"";
const char16_t kMissingText[] = u" ";
const char16_t kErrorText[] = u"(ERROR)";

// Reads little-endian words from a byte range, refusing to go past its end.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    // at_ never passes size_, so size_ - at_ cannot wrap, and comparing the remainder avoids
    // overflowing at_ + 4.
    bool word(uint32_t& value) {
        if (size_ - at_ < 4) return false;
        value = static_cast<uint32_t>(bytes_[at_]) | static_cast<uint32_t>(bytes_[at_ + 1]) << 8 |
                static_cast<uint32_t>(bytes_[at_ + 2]) << 16 |
                static_cast<uint32_t>(bytes_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    // On a short range it returns null and does not advance.
    const uint8_t* take(size_t count) {
        if (size_ - at_ < count) return nullptr;
        const uint8_t* start = bytes_ + at_;
        at_ += count;
        return start;
    }
    size_t remaining() const { return size_ - at_; }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

// Key bytes are equal when they match with bit 5 cleared (so letters match in either case);
// the terminators must both be there.
bool sameKey(const char* key, const char* record) {
    for (;; ++key, ++record) {
        const uint8_t a = static_cast<uint8_t>(*key);
        const uint8_t b = static_cast<uint8_t>(*record);
        // When either string ends they match only if both end, so a key that is a prefix of the
        // record does not match.
        if (a == 0 || b == 0) return a == b;
        // Any two bytes differing only in bit 5 match, e.g. '@' (0x40) and '`' (0x60), not just
        // letters; hashStringKey folds the same way, so such keys land in one bucket.
        if ((a & 0xDF) != (b & 0xDF)) return false;
    }
}

// The file through the file manager, at most `limit` bytes of it; what arrived when it reads
// short. False when it does not open, or when its size is beyond `limit` and `cut` is not set.
// The size comes from the pack index, so it is not trusted to size the buffer on its own.
bool readFile(const char* path, uint32_t limit, bool cut, std::vector<uint8_t>& bytes) {
    elFileManager* files = elFileManager::getInstance();
    if (files == nullptr) return false;
    elSSP<elFile> file;
    files->openFile(file, path, true);
    if (!file || !file->isOpen()) return false;
    // A negative size means the file cannot be measured.
    int32_t size = file->size();
    if (size < 0) return false;
    if (static_cast<uint32_t>(size) > limit) {
        if (!cut) return false;
        size = static_cast<int32_t>(limit);
    }
    bytes.resize(static_cast<size_t>(size));
    int32_t got = 0;
    // A read may return fewer bytes than asked; zero or a failure stops the loop and keeps what
    // arrived.
    while (got < size) {
        const int32_t count = file->read(bytes.data() + got, size - got);
        if (count <= 0) break;
        got += count;
    }
    // Shrinks to the bytes actually read, so callers must check the size they get.
    bytes.resize(static_cast<size_t>(got));
    return true;
}

}  // namespace

// Example: "A" and "a" both give 5381 * 33 + 0x41 = 177638, whose low byte 230 is their bucket.
uint32_t hashStringKey(const char* key) {
    uint32_t hash = 5381;
    for (; *key != 0; ++key) hash = hash * 33 + (static_cast<uint8_t>(*key) & 0xDF);
    return hash;
}

// The constructor publishes the instance through elSingleton, so the pointer needs no keeping
// here; when allocation fails there is still no table.
void elStringTable::create() {
    if (getInstance() == nullptr) new (std::nothrow) elStringTable();
}

elStringTable::elStringTable() = default;
elStringTable::~elStringTable() = default;

const char* elStringTable::languageCode(int32_t index) {
    return index >= 0 && index < kLanguageCount ? kLanguageCodes[index] : nullptr;
}

// Leaves the language fields and the platform suffix alone; loadedGroups_ at 0 makes the next
// selectLanguage load group 0 again.
void elStringTable::clearIndex() {
    groups_.clear();
    keyBlob_.clear();
    keyTexts_.clear();
    keyGroups_.clear();
    std::memset(bucketOffsets_, 0, sizeof bucketOffsets_);
    std::memset(bucketFirstKeys_, 0, sizeof bucketFirstKeys_);
    characterWidth_ = 0;
    loadedGroups_ = 0;
}

bool elStringTable::loadIndex() {
    std::vector<uint8_t> bytes;
    char path[kTextPathLimit];
    formatString(path, sizeof path, "%s/tokens.dat", "strings");
    if (!readFile(path, kMaxIndexBytes, false, bytes)) {
        elReportUnreadableFile(path);
        // Also drops an index loaded earlier, so a failed reload leaves an empty table.
        clearIndex();
        return false;
    }
    if (parseIndex(bytes.data(), bytes.size())) return true;
    elReportLoadFailure(path, "not a key index, or cut short or damaged");
    return false;
}

bool elStringTable::parseIndex(const uint8_t* bytes, size_t size) {
    clearIndex();
    ByteReader reader(bytes, size);
    uint32_t unused = 0;
    uint32_t width = 0;
    uint32_t groupCount = 0;
    // The first word is read only to step over it.
    if (!reader.word(unused) || !reader.word(width) || !reader.word(groupCount)) return false;
    // kMaxGroups keeps every group index within the 32-bit loadedGroups_ mask; the remaining-bytes
    // bound stops a huge count from allocating before its records are read.
    if ((width != 1 && width != 2 && width != 4) || groupCount > kMaxGroups ||
        groupCount > reader.remaining() / kGroupRecordBytes) {
        return false;
    }

    std::vector<Group> groups(groupCount);
    for (Group& group : groups) {
        uint32_t nameLength = 0;
        uint32_t textBytes = 0;
        if (!reader.word(nameLength) || !reader.word(group.keyCount) || !reader.word(textBytes)) {
            return false;
        }
        // A name of 128 bytes or more, or one past the end of the bytes, fails the index.
        const uint8_t* name = nameLength < kMaxGroupNameLength ? reader.take(nameLength) : nullptr;
        if (name == nullptr) return false;
        group.name.assign(reinterpret_cast<const char*>(name), nameLength);
        // Truncates: e.g. 10 text bytes at width 4 give 2 units.
        group.textUnits = textBytes / width;
        // Every text needs at least its terminator.
        if (group.textUnits > kMaxTextUnits || group.textUnits < group.keyCount) return false;
    }

    // 64 bits, so the sum of 256 32-bit sizes cannot overflow.
    uint64_t blobSize = 0;
    uint32_t bucketSizes[kBucketCount];
    for (uint32_t& bucketSize : bucketSizes) {
        if (!reader.word(bucketSize)) return false;
        blobSize += bucketSize;
    }
    // The blob must be exactly the rest of the bytes, which keeps every bucket's end inside it.
    if (blobSize != reader.remaining()) return false;
    const uint8_t* blob = reader.take(reader.remaining());

    // Every record must lie inside its bucket, name a group, and hash to its bucket; every
    // group must have as many records as its header says.
    std::vector<uint8_t> keyGroups;
    std::vector<uint32_t> recordsPerGroup(groupCount, 0);
    uint32_t offset = 0;
    for (uint32_t bucket = 0; bucket < kBucketCount; ++bucket) {
        bucketOffsets_[bucket] = offset;
        // Keys are numbered in blob order across buckets, so this is the number of the bucket's
        // first key.
        bucketFirstKeys_[bucket] = static_cast<uint32_t>(keyGroups.size());
        const uint32_t end = offset + bucketSizes[bucket];
        while (offset < end) {
            const uint8_t group = blob[offset];
            // Searched only up to the bucket's end, so a key cannot run into the next bucket; a
            // record of only a group byte finds no terminator and fails.
            const void* terminator = std::memchr(blob + offset + 1, 0, end - offset - 1);
            if (group >= groupCount || terminator == nullptr) return false;
            const char* key = reinterpret_cast<const char*>(blob + offset + 1);
            // This check is what lets findKey scan only the key's own bucket.
            if ((hashStringKey(key) & 0xFF) != bucket) return false;
            keyGroups.push_back(group);
            ++recordsPerGroup[group];
            // Moves past the terminator to the next record's group byte.
            offset = static_cast<uint32_t>(static_cast<const uint8_t*>(terminator) - blob) + 1;
        }
    }
    // End marker for the last bucket, read by findKey as bucketOffsets_[bucket + 1].
    bucketOffsets_[kBucketCount] = offset;
    for (uint32_t group = 0; group < groupCount; ++group) {
        if (recordsPerGroup[group] != groups[group].keyCount) return false;
    }

    // State is set only here, after every check has passed.
    groups_ = std::move(groups);
    keyBlob_.assign(blob, blob + blobSize);
    keyGroups_ = std::move(keyGroups);
    keyTexts_.assign(keyGroups_.size(), nullptr);
    characterWidth_ = width;
    defaultLanguage_ = 1;
    availableLanguages_ = kAvailableLanguages;
    return true;
}

int32_t elStringTable::findKey(const char* key) const {
    if (keyBlob_.empty()) return -1;
    const uint32_t bucket = hashStringKey(key) & 0xFF;
    uint32_t index = bucketFirstKeys_[bucket];
    const char* blob = reinterpret_cast<const char*>(keyBlob_.data());
    // Records were checked when the index was read: each is terminated inside its bucket.
    for (uint32_t offset = bucketOffsets_[bucket]; offset < bucketOffsets_[bucket + 1]; ++index) {
        const char* record = blob + offset + 1;
        if (sameKey(key, record)) return static_cast<int32_t>(index);
        // The key's length plus its terminator plus the next record's group byte.
        offset += static_cast<uint32_t>(std::strlen(record)) + 2;
    }
    return -1;
}

int32_t elStringTable::lookup(const char* key) const {
    if (key == nullptr || key[0] == 0) return -2;
    if (platformSuffix_[0] != 0) {
        char suffixed[kSuffixedKeyLimit];
        const int32_t length = formatString(suffixed, sizeof suffixed, "%s%s", key, platformSuffix_);
        // A result at or beyond the buffer size is treated as cut, and only the plain key is
        // tried.
        if (length >= 0 && static_cast<uint32_t>(length) < sizeof suffixed) {
            const int32_t found = findKey(suffixed);
            if (found >= 0) return found;
        }
    }
    return findKey(key);
}

const char16_t* elStringTable::getText(const char* key) const {
    const int32_t index = lookup(key);
    if (index == -2) return kEmptyText;
    if (index < 0) return kMissingText;
    // The index comes from the same table, so it lies within keyTexts_; a null pointer means the
    // group is not loaded or its file stopped before this key.
    const char16_t* text = keyTexts_[static_cast<size_t>(index)];
    return text != nullptr ? text : kErrorText;
}

int32_t elStringTable::chooseLanguage() const {
    elSystem* system = elSystem::getInstance();
    // Without a system the code is -1 and the default language stays.
    const int32_t code = system != nullptr ? system->getLanguage() : -1;
    int32_t language = defaultLanguage_;
    // Maps system language codes to language indices; unlisted codes keep the default.
    switch (code) {
        case 0: language = 1; break;
        case 1: language = kLanguageFrench; break;
        case 2: language = 5; break;
        case 3: language = 4; break;
        case 4: language = kLanguageSpanish; break;
        case 5: language = 12; break;
        case 6: language = 8; break;
        case 7:
        case 8: language = 16; break;
        case 9: language = 17; break;
        case 10: language = kLanguagePortuguese; break;
        case 11: language = 9; break;
        case 17: language = 18; break;
        case 18: language = 0; break;
        default: break;
    }
    // Bit n of the mask is language n; before an index is read the mask is -1, which has every bit
    // set.
    auto available = [this](int32_t index) { return ((availableLanguages_ >> index) & 1) != 0; };
    if (available(language)) return language;
    if (language == kLanguageFrench && available(kLanguageCanadianFrench)) {
        return kLanguageCanadianFrench;
    }
    if (language == kLanguageSpanish && available(kLanguageLatinSpanish)) {
        return kLanguageLatinSpanish;
    }
    if (language == kLanguagePortuguese && available(kLanguageBrazilian)) {
        return kLanguageBrazilian;
    }
    // The default is returned without its bit being tested.
    return defaultLanguage_;
}

void elStringTable::selectLanguage() {
    // chooseLanguage runs only while no language is current; after that the current one is kept.
    const int32_t language = currentLanguage_ >= 0 ? currentLanguage_ : chooseLanguage();
    // Nothing to do when already in this language with only group 0 loaded.
    if (language == currentLanguage_ && loadedGroups_ == 1) return;
    unloadGroups(loadedGroups_ & ~1u);
    // Group 0 is reloaded only when it is not loaded or was loaded in another language.
    const bool groupZeroReady = (loadedGroups_ & 1) != 0 && language == currentLanguage_;
    if (!groups_.empty() && !groupZeroReady) loadGroupFile(0, language);
    currentLanguage_ = language;
    // Set even when the group file failed to load, so its keys then read "(ERROR)" until a reload.
    loadedGroups_ = 1;
}

void elStringTable::loadGroupFile(uint32_t group, int32_t language) {
    char path[kTextPathLimit];
    const int32_t length = formatString(path, sizeof path, "%s/%s/%s.str", "strings",
                                        groups_[group].name.c_str(), languageCode(language));
    // Bytes past the group's largest possible texts are never read.
    const Group& target = groups_[group];
    // Example: 3 keys, 20 units, width 2 give 8 + 12 + 40 = 60 bytes; with textUnits at most 2^24,
    // keyCount at most textUnits and width at most 4, the total fits the 32-bit limit.
    const uint64_t useful = kTextFileHeaderBytes + uint64_t{4} * target.keyCount +
                            uint64_t{target.textUnits} * characterWidth_;
    std::vector<uint8_t> bytes;
    const bool named = length >= 0 && static_cast<uint32_t>(length) < sizeof path;
    if (!named || !readFile(path, static_cast<uint32_t>(useful), true, bytes)) {
        // Without its file the group's keys read "(ERROR)".
        if (named) elReportUnreadableFile(path);
        // With null bytes this only clears the group's text pointers.
        loadGroupTexts(group, nullptr, 0);
        return;
    }
    // Texts read before the failure stay in place.
    if (!loadGroupTexts(group, bytes.data(), bytes.size()))
        elReportLoadFailure(path,
                            "cut short or damaged: the keys after the last whole text have none");
}

bool elStringTable::loadGroupTexts(uint32_t group, const uint8_t* bytes, size_t size) {
    if (group >= groups_.size()) return false;
    Group& target = groups_[group];
    // Texts of an earlier load (another language) must not survive a short file.
    for (size_t key = 0; key < keyGroups_.size(); ++key) {
        if (keyGroups_[key] == group) keyTexts_[key] = nullptr;
    }
    // Reached after the pointers are cleared, so a missing file leaves every key of the group
    // without text.
    if (bytes == nullptr) return false;
    // The buffer is made once per group and reused for each language, since its size comes from
    // the index.
    if (!target.texts) {
        target.texts.reset(new (std::nothrow) char16_t[target.textUnits]);
        if (!target.texts) return false;
    }

    ByteReader reader(bytes, size);
    // A file too short for its header is fine only for a group with no keys.
    if (reader.take(kTextFileHeaderBytes) == nullptr) return target.keyCount == 0;
    uint32_t used = 0;
    // Keys are visited in index order, which is the order the file must hold their texts in.
    for (size_t key = 0; key < keyGroups_.size(); ++key) {
        if (keyGroups_[key] != group) continue;
        uint32_t length = 0;
        // The text plus its terminator must fit what is left: e.g. with 10 units and 6 used,
        // length is at most 3; used never passes textUnits, so the subtraction cannot wrap.
        if (!reader.word(length) || length >= target.textUnits - used) return false;
        const uint8_t* text = reader.take(static_cast<size_t>(length) * characterWidth_);
        if (text == nullptr) return false;
        char16_t* out = target.texts.get() + used;
        for (uint32_t i = 0; i < length; ++i) {
            const uint8_t* c = text + static_cast<size_t>(i) * characterWidth_;
            // Width 1 widens each byte; otherwise each unit is its first two bytes, little-endian.
            out[i] = characterWidth_ == 1 ? c[0] : static_cast<char16_t>(c[0] | c[1] << 8);
        }
        out[length] = 0;
        keyTexts_[key] = out;
        used += length + 1;
    }
    return true;
}

void elStringTable::unloadGroups(uint32_t mask) {
    // Only groups that are loaded are touched.
    mask &= loadedGroups_;
    for (uint32_t group = 0; group < groups_.size(); ++group) {
        if ((mask & (1u << group)) == 0) continue;
        // Freed, so the next load of this group makes a new buffer.
        groups_[group].texts.reset();
        for (size_t key = 0; key < keyGroups_.size(); ++key) {
            if (keyGroups_[key] == group) keyTexts_[key] = nullptr;
        }
    }
    loadedGroups_ &= ~mask;
}
