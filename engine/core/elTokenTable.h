#pragma once

#include <cstdint>
#include <string>

#include "engine/core/elNamePool.h"
#include "engine/core/vectorfast.h"

// One interned name: its text in the name pool and the number of tokens that hold its id.
struct elTokenEntry {
    elPoolString name;
    int32_t refCount = 0;
};

// The reference-counted names of one token tag. An id stays the same for its entry's whole life;
// the live entries sit in slots 0 to count - 1, so a lookup walks them in order, and a removal
// moves the last live entry into the freed slot. Ids of removed entries are reused, the most
// recently freed first. Used on one thread at a time; nothing here locks.
class elTokenTable {
public:
    elTokenTable(bool caseSensitive, bool convertBackslash, char replacementChar,
                 const char* debugName);

    // The name as this table stores it: A-Z lowered unless the table is case-sensitive, then a
    // backslash replaced when conversion is on. Every other byte passes unchanged.
    std::string normalise(const char* text) const;

    // The id of the live entry whose text equals name (normalised), or -1.
    int32_t find(const char* name) const;

    // Adds an entry without references for name (normalised, not present yet) and returns its
    // id. When the pool has no room for the text, returns -1 and leaves the table unchanged.
    int32_t insert(const char* name);

    // Removes the live entry of id. Needs no pool space: the moved entry keeps its block.
    void remove(int32_t id);

    // The id of text's entry, inserted when missing, with one reference added; -1 when the
    // name is new and the pool has no room for it.
    int32_t acquire(const char* text);

    void addRef(int32_t id) { entry(id).refCount += 1; }

    // Drops one reference of a live id; dropping the last removes the entry.
    void release(int32_t id);

    // With no live entry, frees everything so that ids start again at 0; otherwise nothing.
    void resetIfEmpty();

    // Room for that many elements in each array; not a limit.
    void reserve(int32_t capacity);

    elTokenEntry& entry(int32_t id) { return entries_[static_cast<size_t>(slotOf(id))]; }
    int32_t count() const { return count_; }
    int32_t nextId() const { return nextId_; }
    int32_t slotOf(int32_t id) const { return idToSlot_[static_cast<size_t>(id)]; }
    int32_t idAt(int32_t slot) const { return slotToId_[static_cast<size_t>(slot)]; }
    const char* debugName() const { return debugName_; }

private:
    vectorfast<int16_t> idToSlot_;
    vectorfast<int16_t> slotToId_;
    vectorfast<int16_t> freeIds_;  // a stack: the most recently freed id last
    vectorfast<elTokenEntry> entries_;
    // Both stay far below 2^15: the pool holds at most 12,287 texts, plus one empty name.
    int16_t count_ = 0;
    int16_t nextId_ = 0;
    const char* debugName_;
    bool caseSensitive_;
    bool convertBackslash_;
    char replacementChar_;
};
