/*
 * Loads a potentially visible set and turns the camera position into the part models to draw, once
 * for each viewport. load reads a 12-byte header whose first, third and fourth 16-bit fields give
 * the version, part count and cell count. Then come a table of 32-bit name offsets, fixed-stride
 * cell records and the name strings; the cell bytes are copied out so the file image can be
 * released. updateVisibility tests each cell's six planes against the eye and combines the
 * visible-part bytes of every cell that holds it, falling back to the last result and the nearest
 * cell.
 */
#include "engine/scene/wsPVS.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/core/elFormat.h"

namespace {

constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kNameBytes = 256;
// The camera must move further than this (squared: 50 units) to look for the nearest cell again.
constexpr float kJumpSquared = 2500.0f;

float readFloat(const uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// Returns an empty pointer only when allocation fails; otherwise the set is returned whether or
// not load succeeded, and finishLoad is given the result.
elSSP<wsPVS> wsPVS::create(const elModelResource& name) {
    elSSP<wsPVS> set(new (std::nothrow) wsPVS());
    if (!set) return set;
    set->name = name;
    set->finishLoad(set->load(name.getString()));
    return set;
}

bool wsPVS::load(const char* setName) {
    char path[kNameBytes];
    const int32_t length = formatString(path, kNameBytes, "graphics/%s.p", setName);
    // A name that would not fit in 256 bytes with its directory and suffix is refused.
    if (length < 0 || static_cast<uint32_t>(length) >= kNameBytes) return false;
    elFileImage file;
    if (!readFileImage(path, file) || file.size() < kHeaderBytes) return false;
    const uint8_t* data = file.data();
    uint16_t header[4];
    std::memcpy(header, data, sizeof header);
    if (header[0] != kVersion) return false;
    const uint32_t partTotal = header[2], cellTotal = header[3];
    const uint32_t stride = strideFor(partTotal);
    // Sizes in 64 bits: a file of 65535 cells of the largest stride passes 32-bit sizes.
    const uint64_t cellsAt = kHeaderBytes + uint64_t(partTotal) * 4;
    // With 10 parts the stride is (20 + 155) & ~3 = 172, so the cells start at 12 + 40 = 52 and 3
    // cells end at 52 + 516 = 568, where the strings begin.
    const uint64_t stringsAt = cellsAt + uint64_t(cellTotal) * stride;
    if (stringsAt > file.size()) return false;
    const char* strings = reinterpret_cast<const char*>(data + stringsAt);
    const uint64_t stringBytes = file.size() - stringsAt;

    const std::string text = setName;
    const size_t slash = text.rfind('/');
    // Part names are relative to the set's directory: a set named "city/centre" gives the prefix
    // "city/", and a name without a slash gets none.
    const std::string prefix = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    vectorfast<elModelResource> names;
    names.reserve(partTotal);
    for (uint32_t i = 0; i < partTotal; ++i) {
        uint32_t offset;
        std::memcpy(&offset, data + kHeaderBytes + uint64_t(i) * 4, 4);
        // A name must start and end inside the string area.
        if (offset >= stringBytes || !std::memchr(strings + offset, 0, stringBytes - offset))
            return false;
        char partName[kNameBytes];
        formatString(partName, kNameBytes, "%s%s", prefix.c_str(), strings + offset);
        names.emplace_back(partName);
    }
    // The set's members are assigned only after every name has passed its checks.
    if (!cells.allocate(uint64_t(cellTotal) * stride)) return false;
    if (cells.size()) std::memcpy(cells.data(), data + cellsAt, cells.size());
    parts.swap(names);
    cellCount = cellTotal;
    partCount = partTotal;
    cellStride = stride;
    // Each viewport gets one bit per part for this call and one for the previous call.
    for (ViewState& view : viewStates) {
        view.visible.allocate(partTotal);
        view.previous.allocate(partTotal);
    }
    return true;
}

// Each plane is four floats a, b, c, d, at 16-byte steps from kCellPlanes, and is evaluated as a*x
// + b*y + c*z + d. The negated comparisons also reject a NaN value.
bool wsPVS::contains(uint32_t index, const elVec3& eye) const {
    const uint8_t* planes = cell(index) + kCellPlanes;
    for (int p = 0; p < 6; ++p) {
        const uint8_t* plane = planes + p * 16;
        const float value = readFloat(plane) * eye.x + readFloat(plane + 4) * eye.y +
                            readFloat(plane + 8) * eye.z + readFloat(plane + 12);
        // The faces alternate: even planes must be below, odd ones at or above.
        if (p % 2 == 0 ? !(value < 0.0f) : !(value >= 0.0f)) return false;
    }
    return true;
}

// One byte per part follows kCellVisible, and any nonzero byte marks its part. Bits already set
// are kept, so several cells add up.
void wsPVS::addParts(uint32_t index, elBitArray& visible) const {
    const uint8_t* bytes = visibleParts(index);
    for (uint32_t part = 0; part < partCount; ++part) {
        if (bytes[part]) visible.set(part);
    }
}

// previous always holds the last call's result. holdFrames starts at 2, is raised back to 2 on a
// jump and drops once per call, so the nearest-cell fallback is available only on the first two
// calls and on the call of a jump and the one after it.
void wsPVS::updateVisibility(uint32_t viewport, const elVec3& eye) {
    if (viewport >= kViews) return;
    ViewState& view = viewStates[viewport];
    view.previous = view.visible;
    view.visible.clearAll();
    if (elVec3::distanceSquared(eye, view.lastEye) > kJumpSquared && view.holdFrames < 2)
        view.holdFrames = 2;
    view.lastEye = eye;

    bool inside = false;
    for (uint32_t c = 0; c < cellCount; ++c) {
        if (!contains(c, eye)) continue;
        inside = true;
        addParts(c, view.visible);
    }
    // Outside every cell the last result is kept, so parts stay drawn while the camera is between
    // or beyond the cells.
    if (!inside) {
        view.visible = view.previous;
        if (view.holdFrames > 0 && cellCount > 0) {
            // Compares squared distances to each cell's centre, three floats at kCellCentre. Only
            // a strictly smaller distance replaces the best, so a tie keeps the lower cell.
            uint32_t nearest = 0;
            float best = 0.0f;
            for (uint32_t c = 0; c < cellCount; ++c) {
                const uint8_t* centre = cell(c) + kCellCentre;
                const elVec3 point(readFloat(centre), readFloat(centre + 4), readFloat(centre + 8));
                const float distance = elVec3::distanceSquared(eye, point);
                if (c == 0 || distance < best) {
                    nearest = c;
                    best = distance;
                }
            }
            addParts(nearest, view.visible);
        }
    }
    if (view.holdFrames > 0) --view.holdFrames;
}
