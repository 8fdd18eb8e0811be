#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "engine/core/elTokenTable.h"

// An interned name of one tag: an id into the tag's reference-counted table, -1 for none.
// Two tokens of a tag are equal exactly when their ids are, so names compare and copy as
// integers; the text is needed only to create or print a name. Each token holds one reference
// to its entry and drops it when destroyed. Used on one thread at a time; nothing here locks.
//
// Traits provides caseSensitive, convertBackslash and replacementChar; DebugName names the table.
template <class Traits, const char* DebugName>
class elTokenT {
public:
    elTokenT() noexcept = default;

    // Null gives -1, as does a new name for which the name pool has no room.
    explicit elTokenT(const char* text) : id_(text == nullptr ? -1 : getTable().acquire(text)) {}

    elTokenT(const elTokenT& other) noexcept { addRef(other); }

    elTokenT& operator=(const elTokenT& other) {
        if (other.id_ != id_) {
            release();
            addRef(other);
        }
        return *this;
    }

    ~elTokenT() { release(); }

    // Null releases the name. Otherwise the token takes the id of text's entry, inserted when
    // missing; when the name is new and the pool has no room for it, the token ends at -1.
    void setName(const char* text) {
        if (text == nullptr) {
            release();
            return;
        }
        elTokenTable& table = getTable();
        const std::string name = table.normalise(text);
        int32_t found = table.find(name.c_str());
        if (found != -1 && found == id_) return;
        release();
        if (found == -1) found = table.insert(name.c_str());
        if (found != -1) table.addRef(found);
        id_ = found;
    }

    // Drops this token's reference (the last one removes the entry) and sets the id to -1.
    void release() {
        if (id_ == -1) return;
        getTable().release(id_);
        id_ = -1;
    }

    const char* getString() const { return id_ == -1 ? "" : getTable().entry(id_).name.c_str(); }

    // True for a name with text; the empty name has an id but is not valid.
    bool isValid() const { return id_ != -1 && getString()[0] != '\0'; }

    int32_t getId() const { return id_; }

    // The entry of a live id, for callers that adjust its reference count.
    static elTokenEntry& getEntry(int32_t id) { return getTable().entry(id); }

    // The tag's table, made on first use. It lives in static storage and is never destroyed,
    // so tokens released during static destruction still find it.
    static elTokenTable& getTable() {
        alignas(elTokenTable) static unsigned char storage[sizeof(elTokenTable)];
        static elTokenTable* const table = new (storage) elTokenTable(
            Traits::caseSensitive, Traits::convertBackslash, Traits::replacementChar, DebugName);
        return *table;
    }

    friend bool operator==(const elTokenT& a, const elTokenT& b) { return a.id_ == b.id_; }

private:
    // Takes the other token's id and adds a reference to it.
    void addRef(const elTokenT& other) {
        id_ = other.id_;
        if (id_ != -1) getTable().addRef(id_);
    }

    int32_t id_ = -1;
};

// Names are lowered; a backslash stays a backslash.
struct elTokenDefaultTraits {
    static constexpr bool caseSensitive = false;
    static constexpr bool convertBackslash = true;
    static constexpr char replacementChar = '\\';
};

// General names.
struct elToken_tokenTag : elTokenDefaultTraits {};
inline constexpr char elToken_debugName[] = "elToken";
using elToken = elTokenT<elToken_tokenTag, elToken_debugName>;

// Object names of a level and tutorial ids.
struct elName_tokenTag : elTokenDefaultTraits {};
inline constexpr char elName_debugName[] = "elName";
using elName = elTokenT<elName_tokenTag, elName_debugName>;

// Script resource names.
struct elResource_tokenTag : elTokenDefaultTraits {};
inline constexpr char elResource_debugName[] = "elResource";
using elResource = elTokenT<elResource_tokenTag, elResource_debugName>;

// View and viewport names.
struct elInstance_tokenTag : elTokenDefaultTraits {};
inline constexpr char elInstance_debugName[] = "elInstance";
using elInstance = elTokenT<elInstance_tokenTag, elInstance_debugName>;

// Sound and sound-bank names.
struct elAudioName_tokenTag : elTokenDefaultTraits {};
inline constexpr char elAudioName_debugName[] = "elAudioName";
using elAudioName = elTokenT<elAudioName_tokenTag, elAudioName_debugName>;

// Model resource names.
struct elModelResource_tokenTag : elTokenDefaultTraits {};
inline constexpr char elModelResource_debugName[] = "elModelResource";
using elModelResource = elTokenT<elModelResource_tokenTag, elModelResource_debugName>;

// Animation resource names.
struct elAnimationResource_tokenTag : elTokenDefaultTraits {};
inline constexpr char elAnimationResource_debugName[] = "elAnimationResource";
using elAnimationResource = elTokenT<elAnimationResource_tokenTag, elAnimationResource_debugName>;

// Texture-set resource names.
struct elTextureResource_tokenTag : elTokenDefaultTraits {};
inline constexpr char elTextureResource_debugName[] = "elTextureResource";
using elTextureResource = elTokenT<elTextureResource_tokenTag, elTextureResource_debugName>;

// Physics-shape resource names.
struct elPhysResource_tokenTag : elTokenDefaultTraits {};
inline constexpr char elPhysResource_debugName[] = "elPhysResource";
using elPhysResource = elTokenT<elPhysResource_tokenTag, elPhysResource_debugName>;

// Physics body names.
struct elPhysName_tokenTag : elTokenDefaultTraits {};
inline constexpr char elPhysName_debugName[] = "elPhysName";
using elPhysName = elTokenT<elPhysName_tokenTag, elPhysName_debugName>;

// Live-edit link parameter and node names: case-sensitive and stored as they come.
struct elLinkName_tokenTag {
    static constexpr bool caseSensitive = true;
    static constexpr bool convertBackslash = false;
    static constexpr char replacementChar = '/';
};
inline constexpr char elLinkName_debugName[] = "elLinkName";
using elLinkName = elTokenT<elLinkName_tokenTag, elLinkName_debugName>;

// Created and reserved at start, holds nothing in this game.
struct elXmlName_tokenTag : elTokenDefaultTraits {};
inline constexpr char elXmlName_debugName[] = "elXmlName";
using elXmlName = elTokenT<elXmlName_tokenTag, elXmlName_debugName>;
