/*
 * Builds a force-field node from its level entry. It sets the node type and a default radius and
 * mass, reads the shared parameters through readParameters, then reads NodeID, the Targets list of
 * linked node ids and the ReboundAll flag. Bad values are reported through reader.fail.
 */
#include "game/world/gaForceFieldNode.h"

#include "engine/script/elScriptValue.h"
#include "game/world/gaLevelReader.h"
#include "game/world/gaLevelWorld.h"

namespace {
constexpr int32_t kIdLimit = 1000000;
}  // namespace

gaForceFieldNode::gaForceFieldNode(const elScriptValue& entry, gaLevelReader& reader,
                                   int32_t index) {
    // The type must be set before readParameters, which keeps this radius and mass for nodes whose
    // entry leaves them out and gives them the default node model.
    type = kForceFieldNode;
    radius = startRadius = 0.5f;
    mass = startMass = 10.0f;
    readParameters(entry, reader, false, -1.0f, 0, index);
    // NodeID defaults to 0 and is held within ±kIdLimit.
    nodeId = reader.integer(entry, "NodeID", 0, -kIdLimit, kIdLimit);
    const elScriptValue list = entry.getField("Targets");
    if (list.getType() == elScriptValue::typeTable) {
        const int32_t count = list.length();
        // A node links to at most every other node of a level.
        if (count > gaLevelWorld::kMaxObjects) {
            reader.fail("Targets", "lists more nodes than a level may hold");
            // Returning here leaves targets empty and skips ReboundAll, so the node keeps
            // reboundAll false.
            return;
        }
        targets.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // An id may be written as text ("3"), as the node's own "NodeID" may.
            float id = 0.0f;
            if (!gaLevelReader::listNumber(list.getFieldAt(i), static_cast<float>(kIdLimit), id)) {
                reader.fail("Targets", "holds a value that is not a node id");
                return;
            }
            // If listNumber yields a fractional id, the cast truncates it toward zero.
            targets.push_back(static_cast<int32_t>(id));
        }
    } else if (!list.isNil()) {
        reader.fail("Targets", "is not a table");
    }
    reboundAll = reader.boolean(entry, "ReboundAll", false);
}
