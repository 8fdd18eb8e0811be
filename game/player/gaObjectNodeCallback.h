#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/elMatrix34.h"
#include "engine/core/elToken.h"
#include "engine/scene/elVisual3d.h"

// The hook on an object's model nodes, chosen by the node names: a "lens" node faces the main
// view's camera with the camera's own orientation, a "bb_" node turns to face the camera's
// position, a "Shadow_" node is never drawn, and light nodes ("lens" or "anaLight") are drawn
// 5 units nearer the camera along their line of sight, so the hull they sit on never hides
// them and they keep their place on the screen. Game thread only; one hook serves one visual.
class gaObjectNodeCallback : public elVisual3d::nodeCallback {
public:
    static constexpr float kLightLift = 5.0f;

    explicit gaObjectNodeCallback(const elModelResource* model = nullptr) : model_(model) {}

    void updateNodes(int32_t first, elMatrix34* matrices, uint8_t* alphas, uint32_t count) override;
    void bindNodes(const char* const* names, const int32_t* indices, const elMatrix34* locals,
                   int32_t last) override;

    // What a node of this name is.
    enum Kind : uint8_t { kLens = 1, kBillboard = 2, kShadow = 4, kLight = 8 };
    static uint8_t kindOf(const char* name);
    // Binds count nodes, names[i] naming node indices[i]; an index outside the count is skipped.
    void bindNames(const char* const* names, const int32_t* indices, size_t count);
    // The kinds of the bound nodes, by node index.
    const std::vector<uint8_t>& kinds() const { return kinds_; }
    // Moves and turns the nodes for a camera of that transform (its translation the eye).
    void applyCamera(const elMatrix34& camera, elMatrix34* matrices, uint32_t count) const;

private:
    // The visual's model, whose mesh count bounds the node lists.
    const elModelResource* model_;
    std::vector<uint8_t> kinds_;
};
