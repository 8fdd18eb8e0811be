#pragma once

#include <cstdint>

#include "engine/audio/wsAudioBatch.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/vectorfast.h"

class wsWaveBatchTable;

// One use of a bank: a reference to it that also counts as a use of its table slot. Releasing
// the handle (or dropping it) gives the use back.
class wsWaveBatchHandle {
public:
    wsWaveBatchHandle() = default;
    wsWaveBatchHandle(wsWaveBatchHandle&& other) noexcept
        : table_(other.table_), batch_(std::move(other.batch_)) {
        other.table_ = nullptr;
    }
    wsWaveBatchHandle& operator=(wsWaveBatchHandle&& other) noexcept;
    wsWaveBatchHandle(const wsWaveBatchHandle&) = delete;
    wsWaveBatchHandle& operator=(const wsWaveBatchHandle&) = delete;
    ~wsWaveBatchHandle() { release(); }

    // Drops one use of the bank's slot, then the reference.
    void release();

    wsAudioBatch* get() const { return batch_.get(); }
    wsAudioBatch* operator->() const { return batch_.get(); }
    explicit operator bool() const { return batch_.get() != nullptr; }

private:
    friend class wsWaveBatchTable;
    wsWaveBatchHandle(wsWaveBatchTable* table, const elSSP<wsAudioBatch>& batch)
        : table_(table), batch_(batch) {}

    wsWaveBatchTable* table_ = nullptr;
    elSSP<wsAudioBatch> batch_;
};

// One use-counted slot per bank path, indexed by the path token's id + 1. A bank is created and
// loaded at its slot's first use and stays, loaded or failed, until a purge finds its slot
// unused. Game thread only.
class wsWaveBatchTable {
public:
    struct Slot {
        int32_t useCount = 0;
        elAudioName path;  // invalid while the slot is empty
        elSSP<wsAudioBatch> batch;
    };

    // The process's table, made on first use.
    static wsWaveBatchTable& get();

    void reserve(uint32_t slots) { slots_.reserve(slots); }
    // A use of the bank at the path (null for an invalid token), loaded through the file manager
    // at the first use of its slot.
    wsWaveBatchHandle acquire(const elAudioName& path);
    // Drops the slot of every unused bank.
    void purge();
    // Drops the slot of the bank at the path when it is unused.
    void purge(const elAudioName& path);

    // The slot of a path, or null when the table has never reached it.
    const Slot* slotOf(const elAudioName& path) const;
    uint32_t highestSlotCount() const { return highestSlotCount_; }

private:
    friend class wsWaveBatchHandle;
    void dropUse(const wsAudioBatch& batch);

    vectorfast<Slot> slots_;
    uint32_t highestSlotCount_ = 0;
};
