#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/core/elVec3.h"
#include "engine/core/vectorfast.h"
#include "engine/files/elFileImage.h"
#include "engine/files/elResourceFileInstance.h"
#include "engine/files/elResourceHandle.h"
#include "engine/scene/elBitArray.h"

// A potentially visible set: a large model split into part models, with box-shaped cells that
// each list the parts visible from inside them ("graphics/<name>.p"). Once a frame and viewport
// the set decides from the camera position which parts to draw: those of every cell the camera
// is in; outside every cell the parts seen last, and for two tests after a start or a jump of
// more than 50 units also those of the nearest cell. Always loaded at once. Game thread only.
class wsPVS : public elResourceFileInstance<elModelResource> {
public:
    static constexpr uint32_t kVersion = 512;
    static constexpr uint32_t kViews = 12;
    // Offsets of a cell record.
    static constexpr uint32_t kCellCentre = 36;
    static constexpr uint32_t kCellPlanes = 48;
    static constexpr uint32_t kCellVisible = 152;

    struct ViewState {
        elBitArray visible;
        elBitArray previous;
        elVec3 lastEye{9999.0f, 9999.0f, 9999.0f};
        int32_t holdFrames = 2;
    };

    // The model-group cache's factory: loads at once.
    static elSSP<wsPVS> create(const elModelResource& name);

    bool load(const char* name) override;
    // The test for one viewport (0 to 11; others are ignored) at the camera's position.
    void updateVisibility(uint32_t viewport, const elVec3& eye);

    // A cell record and its visible-part bytes.
    const uint8_t* cell(uint32_t index) const { return cells.data() + size_t(index) * cellStride; }
    const uint8_t* visibleParts(uint32_t index) const { return cell(index) + kCellVisible; }
    // The stride of cell records for a part count: 152 + 2P rounded up to a multiple of 4.
    static uint32_t strideFor(uint32_t parts) { return (2 * parts + 155) & ~3u; }

    // The part models, in file order: the set's directory followed by each part's name.
    vectorfast<elModelResource> parts;
    uint32_t cellCount = 0;
    uint32_t partCount = 0;
    uint32_t cellStride = 0;
    elFileImage cells;
    ViewState viewStates[kViews];

private:
    wsPVS() = default;
    bool contains(uint32_t index, const elVec3& eye) const;
    void addParts(uint32_t index, elBitArray& visible) const;
};

// The model-group cache and its handles.
using wsPVSCache = elResourceManager<wsPVS, elModelResource>;
using wsPVSHandle = elResourceHandle<wsPVS, elModelResource>;
