/*
 * Interns normalised names: entries sit densely in slots 0..count_-1, and each has a stable id
 * that idToSlot_ and slotToId_ map to and from its slot. acquire normalises the text, finds or
 * inserts its entry and adds a reference; release drops one and removes the entry when none
 * remain. Removal moves the last entry into the freed slot so the slots stay dense, and puts the
 * id on freeIds_ for the next insert. find scans the live slots linearly.
 */
#include "engine/core/elTokenTable.h"

#include <cstring>
#include <utility>

namespace {

// Arrays grow to the next multiple of 8 above the index they must hold.
size_t grownToHold(int32_t index) { return static_cast<size_t>(index + 8) & ~size_t{7}; }

}  // namespace

elTokenTable::elTokenTable(bool caseSensitive, bool convertBackslash, char replacementChar,
                           const char* debugName)
    : debugName_(debugName),
      caseSensitive_(caseSensitive),
      convertBackslash_(convertBackslash),
      replacementChar_(replacementChar) {}

std::string elTokenTable::normalise(const char* text) const {
    std::string name(text);
    for (char& c : name) {
        // ASCII letters only; other bytes keep their case.
        if (!caseSensitive_ && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (convertBackslash_ && c == '\\') c = replacementChar_;
    }
    return name;
}

// Exact comparison, so callers pass an already normalised name, as acquire and setName do.
int32_t elTokenTable::find(const char* name) const {
    for (int32_t slot = 0; slot < count_; ++slot) {
        if (std::strcmp(entries_[static_cast<size_t>(slot)].name.c_str(), name) == 0) {
            return idAt(slot);
        }
    }
    return -1;
}

int32_t elTokenTable::insert(const char* name) {
    // Everything that can fail comes first, so a failure leaves the table as it was.
    elPoolString text;
    if (!text.assign(name)) return -1;

    const int32_t slot = count_;
    // entries_ and slotToId_ are both indexed by slot and grow together.
    if (static_cast<size_t>(slot) >= entries_.size()) {
        entries_.resize(grownToHold(slot));
        slotToId_.resize(grownToHold(slot));
    }
    int32_t id;
    // Fresh ids come from nextId_ only when no removed id is waiting; ids and slots are stored as
    // 16-bit values.
    if (freeIds_.empty()) {
        id = nextId_;
        if (static_cast<size_t>(id) >= idToSlot_.size()) idToSlot_.resize(grownToHold(id));
        nextId_ = static_cast<int16_t>(id + 1);
    } else {
        id = freeIds_.back();
        freeIds_.pop_back();
    }

    elTokenEntry& entry = entries_[static_cast<size_t>(slot)];
    entry.name = std::move(text);
    // A new entry starts with no references; acquire and setName add the first one.
    entry.refCount = 0;
    idToSlot_[static_cast<size_t>(id)] = static_cast<int16_t>(slot);
    slotToId_[static_cast<size_t>(slot)] = static_cast<int16_t>(id);
    count_ = static_cast<int16_t>(slot + 1);
    return id;
}

void elTokenTable::remove(int32_t id) {
    freeIds_.push_back(static_cast<int16_t>(id));  // first: the only step that can throw

    const int32_t slot = slotOf(id);
    // Only the last entry changes slot; every other entry keeps its slot and every id stays the
    // same.
    const int32_t last = count_ - 1;
    count_ = static_cast<int16_t>(last);
    elTokenEntry& lastEntry = entries_[static_cast<size_t>(last)];
    if (slot != last) {
        // The last entry's block moves with it instead of being copied, so a removal works
        // even when the pool is full.
        elTokenEntry& target = entries_[static_cast<size_t>(slot)];
        target.name = std::move(lastEntry.name);
        target.refCount = lastEntry.refCount;
        const int32_t lastId = idAt(last);
        idToSlot_[static_cast<size_t>(lastId)] = static_cast<int16_t>(slot);
        slotToId_[static_cast<size_t>(slot)] = static_cast<int16_t>(lastId);
    }
    // Releases the vacated last slot's name to the pool and resets its count.
    elNamePool::free(lastEntry.name);
    lastEntry.refCount = 0;
}

int32_t elTokenTable::acquire(const char* text) {
    const std::string name = normalise(text);
    int32_t id = find(name.c_str());
    if (id == -1) id = insert(name.c_str());
    if (id != -1) addRef(id);
    return id;
}

void elTokenTable::release(int32_t id) {
    elTokenEntry& released = entry(id);
    released.refCount -= 1;
    // The entry is removed once its count falls to zero or below.
    if (released.refCount <= 0) remove(id);
}

// Only with no live entries: ids then start again from 0.
void elTokenTable::resetIfEmpty() {
    if (count_ != 0) return;
    entries_.clear();
    idToSlot_.clear();
    slotToId_.clear();
    freeIds_.clear();
    nextId_ = 0;
}

// Reserves capacity only; no sizes or counts change.
void elTokenTable::reserve(int32_t capacity) {
    if (capacity <= 0) return;
    const auto count = static_cast<size_t>(capacity);
    idToSlot_.reserve(count);
    slotToId_.reserve(count);
    freeIds_.reserve(count);
    entries_.reserve(count);
}
