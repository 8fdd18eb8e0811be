/*
 * Shares each bank among its users through one use-counted slot per path. Acquire creates and
 * loads the bank at the slot's first use and returns a handle; the handle's release gives the use
 * back through dropUse; purge empties slots whose count is zero. A bank therefore outlives its
 * last handle until a purge.
 */
#include "engine/audio/wsWaveBatchTable.h"

#include <new>

wsWaveBatchHandle& wsWaveBatchHandle::operator=(wsWaveBatchHandle&& other) noexcept {
    if (this != &other) {
        // The handle gives back its own use before taking over the other's. Nulling the other's
        // table keeps its destructor from dropping the same use twice.
        release();
        table_ = other.table_;
        batch_ = std::move(other.batch_);
        other.table_ = nullptr;
    }
    return *this;
}

void wsWaveBatchHandle::release() {
    if (table_ && batch_) table_->dropUse(*batch_);
    table_ = nullptr;
    batch_.release();
}

wsWaveBatchTable& wsWaveBatchTable::get() {
    static wsWaveBatchTable* table = new wsWaveBatchTable;
    return *table;
}

wsWaveBatchHandle wsWaveBatchTable::acquire(const elAudioName& path) {
    if (!path.isValid()) return {};
    // Id 0 lands in slot 1, and the table grows to hold it.
    const size_t index = static_cast<size_t>(path.getId()) + 1;
    if (slots_.size() < index + 1) slots_.resize(index + 1);
    if (slots_.size() > highestSlotCount_) highestSlotCount_ = static_cast<uint32_t>(slots_.size());
    Slot& slot = slots_[index];
    slot.path = path;
    // A failed load keeps its bank with loaded unset, so later uses share it without retrying
    // until a purge.
    if (++slot.useCount == 1 && !slot.batch) {
        slot.batch = new (std::nothrow) wsAudioBatch(path);
        if (slot.batch) {
            const bool loaded = slot.batch->load(path.getString());
            slot.batch->pending = 0;
            if (loaded) {
                slot.batch->loaded = 1;
                slot.batch->onLoaded();
            }
        }
    }
    if (!slot.batch) {
        --slot.useCount;
        return {};
    }
    return wsWaveBatchHandle(this, slot.batch);
}

void wsWaveBatchTable::dropUse(const wsAudioBatch& batch) {
    const size_t index = static_cast<size_t>(batch.path().getId()) + 1;
    if (index < slots_.size() && slots_[index].useCount > 0) --slots_[index].useCount;
}

namespace {

void emptyWhenUnused(wsWaveBatchTable::Slot& slot) {
    if (slot.useCount == 0 && slot.batch) {
        slot.batch.release();
        slot.path.release();
    }
}

}  // namespace

void wsWaveBatchTable::purge() {
    for (Slot& slot : slots_) emptyWhenUnused(slot);
}

void wsWaveBatchTable::purge(const elAudioName& path) {
    const size_t index = static_cast<size_t>(path.getId()) + 1;
    if (path.getId() >= 0 && index < slots_.size()) emptyWhenUnused(slots_[index]);
}

const wsWaveBatchTable::Slot* wsWaveBatchTable::slotOf(const elAudioName& path) const {
    const size_t index = static_cast<size_t>(path.getId()) + 1;
    return path.getId() >= 0 && index < slots_.size() ? &slots_[index] : nullptr;
}
