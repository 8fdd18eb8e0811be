/*
 * Keeps a save file beside itself, under its name plus kSuffix on the current save device, either
 * by renaming it or by copying it byte for byte. It also builds the full path used in messages to
 * the player.
 */
#include "game/frontend/gaSaveKeeper.h"

#include <cstdint>
#include <vector>

#include "engine/files/elSaveDevice.h"

namespace gaSaveKeeper {

std::string pathOf(elSaveDevice& device, const char* name) {
    const elSaveDevicePC* pc = device.getPCExtension();
    return (pc != nullptr ? pc->getSaveFolder() : std::string()) + name;
}

bool moveAside(elSaveDevice& device, const char* name) {
    return device.rename(name, (std::string(name) + kSuffix).c_str());
}

bool copyAside(elSaveDevice& device, const char* name) {
    if (!device.open(name, elSaveDevice::kReadOnly)) return false;
    const int32_t size = device.size();
    // The source is read whole and closed before the copy is created and opened, so only one file
    // is open on the device at a time.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int32_t count = 0;
    const bool read = device.read(0, bytes.data(), size, count) && count == size;
    device.close();
    const std::string kept = std::string(name) + kSuffix;
    if (!read || !device.create(kept.c_str(), size)) return false;
    if (!device.open(kept.c_str(), elSaveDevice::kReadWriteToo)) return false;
    const bool written = device.write(0, bytes.data(), size);
    // close is called even when the write failed, and both must succeed.
    return device.close() && written;
}

}  // namespace gaSaveKeeper
