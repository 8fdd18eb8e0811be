/*
 * Keeps record pointers in a vector under one lock, and a record's slot is its index plus one, so
 * slot 0 never names a record. Removal leaves a null hole that the next add reuses, so slots stay
 * small and never shift.
 */
#include "engine/graphics/wsTextureTable.h"

#include "engine/graphics/wsTextureRecord.h"

void wsTextureTable::addTextureSlot(wsTextureRecord* record) {
    if (record == nullptr) return;
    std::lock_guard<std::mutex> guard(lock_);
    // First fit: with places [A, null, B] a new record takes place 1 and gets slot 2.
    for (size_t place = 0; place < records_.size(); ++place) {
        if (records_[place] == nullptr) {
            records_[place] = record;
            record->tableSlot = static_cast<int32_t>(place + 1);
            return;
        }
    }
    records_.push_back(record);
    record->tableSlot = static_cast<int32_t>(records_.size());
}

void wsTextureTable::removeTextureSlot(wsTextureRecord* record) {
    if (record == nullptr) return;
    std::lock_guard<std::mutex> guard(lock_);
    const int32_t slot = record->tableSlot;
    // The record must still own its place, so a stale slot that now points at another record
    // leaves that place alone.
    if (slot >= 1 && static_cast<size_t>(slot) <= records_.size() &&
        records_[static_cast<size_t>(slot - 1)] == record) {
        records_[static_cast<size_t>(slot - 1)] = nullptr;
    }
    record->tableSlot = -1;
}

wsTextureRecord* wsTextureTable::find(int32_t slot) {
    std::lock_guard<std::mutex> guard(lock_);
    if (slot < 1 || static_cast<size_t>(slot) > records_.size()) return nullptr;
    return records_[static_cast<size_t>(slot - 1)];
}

uint32_t wsTextureTable::count() {
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t used = 0;
    for (wsTextureRecord* record : records_) used += record != nullptr;
    return used;
}

void wsTextureTable::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    vectorfast<wsTextureRecord*>().swap(records_);
}
