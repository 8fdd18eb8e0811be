#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/vectorfast.h"

struct wsTextureRecord;

// The renderer's table of the texture records that exist, so that every texture has a small
// number of its own (its slot) for draw keys. A record takes the first empty place, else a new
// one at the end, and keeps its place + 1 as its slot. Any thread; a lock guards the table.
class wsTextureTable {
public:
    wsTextureTable() { records_.reserve(kReserved); }

    // Enters the record and writes its slot.
    void addTextureSlot(wsTextureRecord* record);
    // Empties the record's place and sets its slot to -1; nothing for a record not entered.
    void removeTextureSlot(wsTextureRecord* record);
    // The record in a slot (1-based); null for an empty or unknown slot.
    wsTextureRecord* find(int32_t slot);
    // Places in use.
    uint32_t count();
    // Forgets every record and frees the storage (renderer shutdown).
    void clear();

private:
    static constexpr uint32_t kReserved = 1024;

    std::mutex lock_;
    vectorfast<wsTextureRecord*> records_;
};
