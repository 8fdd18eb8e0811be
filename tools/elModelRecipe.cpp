/*
 * Turns the text of a model recipe into a model description and a default animation.
 * elParseModelRecipe reads the lines in order. It gathers Mesh records, where the current mesh is
 * the last one, made on demand under the default name, and named materials kept in first-seen
 * order. shape() builds each mesh's part through the mesh generator and notes plane parameters in
 * a Trim. Only once every line is read does a second pass check each mesh, cut trimmed planes by
 * their material's first picture, resolve material indices, apply colours and tangents, and emit
 * spin channels. So a material may be named after the shape that uses it.
 */
#include "tools/elModelRecipe.h"

#include <map>

#include "tools/elMeshGenerator.h"
#include "tools/elPicture.h"
#include "tools/elRecipe.h"

namespace {

// A plane cut down to where its material's first texture shows, made once the material is known.
struct Trim {
    // Set only by a plane shape whose trim is non-zero. The other fields keep the plane's size,
    // repeat and side count, so the second pass can rebuild it as a trimmed plane.
    bool wanted = false;
    float x = 0, y = 0, repeat = 0;
    uint32_t sides = 1;
};

// The recipe's state for one mesh between the two passes. shaped and material must both be set by
// the end. colour holds bytes packed alpha, red, green, blue from high to low and reaches the
// vertices only when coloured is set. spinAxis is 0, 1 or 2 for x, y or z; -1 leaves the mesh
// without a spin.
struct Mesh {
    elModelMeshDesc desc;
    Trim trim;
    std::string material;
    bool shaped = false;
    bool coloured = false;
    uint32_t colour = 0xFFFFFFFF;
    int spinAxis = -1;
    float spinSeconds = 0.0f;
};

std::string at(const elRecipeLine& line) { return "line " + std::to_string(line.number) + ": "; }

// Replaces part with the generated mesh of the line's kind and fills trim for planes. Returns
// false with error for a missing or unknown kind or a bad number. The numbers in each
// elRecipeNumber call are the values a shape takes when its line leaves that key out, so "shape
// sphere radius 2" makes a 32 by 16 sphere of radius 2. Counts are truncated when cast, so
// segments 12.9 gives 12.
bool shape(const elRecipeLine& line, elModelMeshDesc::Part& part, Trim& trim, std::string& error) {
    if (line.words.size() < 2) {
        error = at(line) + "shape needs a kind";
        return false;
    }
    const std::string& kind = line.words[1];
    float a = 0, b = 0, c = 0;
    if (kind == "sphere") {
        if (!elRecipeNumber(line, "radius", 1, a, error) ||
            !elRecipeNumber(line, "segments", 32, b, error) ||
            !elRecipeNumber(line, "rings", 16, c, error))
            return false;
        part = elSphereMesh(a, static_cast<uint32_t>(b), static_cast<uint32_t>(c));
    } else if (kind == "halfsphere") {
        if (!elRecipeNumber(line, "radius", 1, a, error) ||
            !elRecipeNumber(line, "segments", 32, b, error) ||
            !elRecipeNumber(line, "rings", 8, c, error))
            return false;
        part = elHalfSphereMesh(a, static_cast<uint32_t>(b), static_cast<uint32_t>(c));
    } else if (kind == "ring") {
        if (!elRecipeNumber(line, "inner", 1, a, error) ||
            !elRecipeNumber(line, "outer", 1.5f, b, error) ||
            !elRecipeNumber(line, "segments", 64, c, error))
            return false;
        part = elRingMesh(a, b, static_cast<uint32_t>(c));
    } else if (kind == "box") {
        if (!elRecipeNumber(line, "x", 1, a, error) || !elRecipeNumber(line, "y", 1, b, error) ||
            !elRecipeNumber(line, "z", 1, c, error))
            return false;
        part = elBoxMesh(a, b, c);
    } else if (kind == "plane") {
        float sides = 2, trimmed = 0;
        if (!elRecipeNumber(line, "x", 1, a, error) || !elRecipeNumber(line, "y", 1, b, error) ||
            !elRecipeNumber(line, "repeat", 1, c, error) ||
            !elRecipeNumber(line, "sides", 2, sides, error) ||
            !elRecipeNumber(line, "trim", 0, trimmed, error))
            return false;
        // Any value other than exactly 1 or 2, including 1.5, is refused before the cast to a
        // count.
        if (sides != 1 && sides != 2) {
            error = at(line) + "a plane has 1 or 2 sides";
            return false;
        }
        // The cut walks every texel square of the plane: a bound on the repeats keeps that to a
        // few million squares for the sizes textures have.
        if (trimmed != 0 && !(c > 0.0f && c <= 16.0f)) {
            // The negated range test also refuses a repeat that is not a number.
            error =
                at(line) + "a trimmed plane repeats its texture more than 0 and at most 16 times";
            return false;
        }
        // Trim is filled even when trimmed is zero. With wanted false, the second pass leaves in
        // place the whole plane built on the next line.
        trim = Trim{trimmed != 0, a, b, c, static_cast<uint32_t>(sides)};
        part = elPlaneMesh(a, b, c, static_cast<uint32_t>(sides));
    } else if (kind == "ship") {
        if (!elRecipeNumber(line, "length", 1, a, error)) return false;
        part = elShipMesh(a);
    } else if (kind == "station") {
        if (!elRecipeNumber(line, "radius", 1, a, error)) return false;
        part = elStationMesh(a);
    } else if (kind == "asteroid") {
        if (!elRecipeNumber(line, "radius", 1, a, error) ||
            !elRecipeNumber(line, "seed", 1, b, error) ||
            !elRecipeNumber(line, "detail", 1, c, error))
            return false;
        part = elAsteroidMesh(a, static_cast<uint32_t>(b), static_cast<uint32_t>(c));
    } else {
        error = at(line) + "unknown shape '" + kind + "'";
        return false;
    }
    return true;
}

// One turn about the axis: keys a quarter turn apart, so that each segment's way round is clear.
elAnimationChannelDesc spin(const Mesh& mesh) {
    elAnimationKeys keys;
    keys.component = 11;
    // Five keys at 0, 1/4, 1/2, 3/4 and all of spinSeconds. Each holds three angles, of which only
    // the spin axis's is non-zero: 0, 90, 180, 270 and 360. For an 8-second spin about y the keys
    // fall at 0, 2, 4, 6 and 8 seconds.
    for (int k = 0; k <= 4; ++k) {
        keys.times.push_back(mesh.spinSeconds * static_cast<float>(k) / 4.0f);
        for (int axis = 0; axis < 3; ++axis)
            keys.values.push_back(axis == mesh.spinAxis ? 90.0f * static_cast<float>(k) : 0.0f);
    }
    // The channel is named after the mesh, matching the animation node the parser adds for it.
    return elAnimationChannelDesc{mesh.desc.name, {keys}};
}

// Swaps a plane mesh's part for the trimmed one, cut by the first texture of its material as the
// lookup returns it. Fails, with the mesh name leading the message, when the material has no
// texture, there is no lookup, the lookup fails, or the cut keeps no triangles.
bool trimPlane(Mesh& mesh, const elModelMaterialDesc& material,
               const elRecipePictureLookup& pictures, std::string& error) {
    const std::string where = "mesh '" + mesh.desc.name + "': ";
    if (material.textures.empty()) {
        error = where + "a trimmed plane needs a textured material";
        return false;
    }
    elPicture picture;
    if (!pictures) {
        error = where + "no pictures to trim the plane by";
        return false;
    }
    if (!pictures(material.textures[0], picture, error)) {
        error = where + error;
        return false;
    }
    const Trim& t = mesh.trim;
    // The whole part list is replaced, so the plane built during parsing is dropped here.
    mesh.desc.parts = {elTrimmedPlaneMesh(t.x, t.y, t.repeat, t.sides, picture)};
    // A fully clear picture yields no rectangles, which shows here as an empty index list.
    if (mesh.desc.parts[0].indices.empty()) {
        error =
            where + "texture '" + material.textures[0] + "' is clear: nothing of the plane shows";
        return false;
    }
    return true;
}

}  // namespace

// Fails on the first bad line and leaves recipe untouched until every line has been read. Past
// that point recipe is reset and filled, so a later per-mesh failure leaves it partly filled.
bool elParseModelRecipe(const std::string& text, const std::string& defaultName,
                        elModelRecipe& recipe, std::string& error,
                        const elRecipePictureLookup& pictures) {
    std::vector<Mesh> meshes;
    std::map<std::string, elModelMaterialDesc> materials;
    std::vector<std::string> materialOrder;
    bool tangents = false;
    // The mesh that commands apply to: the last one started, or one named defaultName made on
    // first use when no mesh line has come yet.
    auto current = [&]() -> Mesh& {
        if (meshes.empty()) {
            meshes.emplace_back();
            meshes.back().desc.name = defaultName;
        }
        return meshes.back();
    };
    for (const elRecipeLine& line : elReadRecipe(text)) {
        const std::string& command = line.words[0];
        float x = 0, y = 0, z = 0, w = 0;
        // A mesh line with the wrong word count falls through to the final branch as an incomplete
        // command.
        if (command == "mesh" && line.words.size() == 2) {
            meshes.emplace_back();
            meshes.back().desc.name = line.words[1];
        } else if (command == "parent" && line.words.size() == 2) {
            Mesh& mesh = current();
            // Only meshes before the current one are searched, as i stops short of the last. If
            // several share the name, the latest wins.
            for (size_t i = 0; i + 1 < meshes.size(); ++i) {
                if (meshes[i].desc.name == line.words[1])
                    mesh.desc.parent = static_cast<int32_t>(i);
            }
            if (mesh.desc.parent < 0) {
                error = at(line) + "no earlier mesh '" + line.words[1] + "'";
                return false;
            }
        } else if (command == "position") {
            if (!elRecipeWordNumber(line, 1, x, error) || !elRecipeWordNumber(line, 2, y, error) ||
                !elRecipeWordNumber(line, 3, z, error))
                return false;
            // Sets only the translation part of the transform, relative to the parent.
            current().desc.transform.translation() = elVec3(x, y, z);
        } else if (command == "shape") {
            elModelMeshDesc::Part part;
            Trim trim;
            if (!shape(line, part, trim, error)) return false;
            // A second shape line on the same mesh replaces the first, its trim included.
            current().trim = trim;
            current().desc.parts = {part};
            current().shaped = true;
        } else if (command == "material" && line.words.size() >= 2) {
            elModelMaterialDesc material;
            material.name = line.words[1];
            // Keys and values come in pairs after the material name.
            for (size_t i = 2; i + 1 < line.words.size(); i += 2) {
                const std::string& key = line.words[i];
                float value = 0;
                if (key == "texture") {
                    material.textures.push_back(line.words[i + 1]);
                } else if ((key == "type" || key == "cull") &&
                           elRecipeWordNumber(line, i + 1, value, error)) {
                    (key == "type" ? material.type : material.cull) = static_cast<uint32_t>(value);
                } else {
                    // When elRecipeWordNumber has already written its own message, that message is
                    // kept; otherwise the key itself was unknown.
                    if (error.empty()) error = at(line) + "unknown material key '" + key + "'";
                    return false;
                }
            }
            // A material defined twice keeps its first place in the order, and so its index, but
            // takes the later line's keys.
            if (!materials.count(material.name)) materialOrder.push_back(material.name);
            materials[material.name] = material;
            // Naming a material also assigns it to the current mesh.
            current().material = material.name;
        } else if (command == "colour") {
            if (!elRecipeWordNumber(line, 1, x, error) || !elRecipeWordNumber(line, 2, y, error) ||
                !elRecipeWordNumber(line, 3, z, error) || !elRecipeWordNumber(line, 4, w, error))
                return false;
            Mesh& mesh = current();
            mesh.coloured = true;
            // Each number is truncated and only its low byte kept, so 300 becomes 44. "colour 255
            // 128 0 255" packs to 0xFFFF8000, with alpha in the top byte.
            const auto byte = [](float v) { return static_cast<uint32_t>(v) & 0xFF; };
            mesh.colour = byte(w) << 24 | byte(x) << 16 | byte(y) << 8 | byte(z);
        } else if (command == "tangents" && line.words.size() == 1) {
            tangents = true;
        } else if (command == "spin" && line.words.size() == 3) {
            const std::string& axis = line.words[1];
            Mesh& mesh = current();
            mesh.spinAxis = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
            // The axis is checked first, so a bad axis gets the spin message. A seconds value that
            // is zero, negative or not a number is refused by the negated test.
            if (mesh.spinAxis < 0 || !elRecipeWordNumber(line, 2, mesh.spinSeconds, error) ||
                !(mesh.spinSeconds > 0)) {
                if (error.empty()) error = at(line) + "spin needs an axis and seconds";
                return false;
            }
        } else {
            error = at(line) + "unknown or incomplete command '" + command + "'";
            return false;
        }
    }
    // An empty recipe gives no mesh, since current() makes one only when a command needs it.
    if (meshes.empty()) {
        error = "no mesh";
        return false;
    }
    recipe = elModelRecipe{};
    // Material indices in the model follow materialOrder, the order in which names first appeared.
    for (const std::string& name : materialOrder) recipe.model.materials.push_back(materials[name]);
    if (tangents) {
        // The engine keeps tangent frames in half precision only.
        recipe.model.format |= 0x200000;
        recipe.model.halfPrecision = true;
    }
    for (Mesh& mesh : meshes) {
        // A mesh that was never shaped, or never given a material, fails here rather than during
        // the line pass.
        if (!mesh.shaped || mesh.material.empty()) {
            error = "mesh '" + mesh.desc.name + "' needs a shape and a material";
            return false;
        }
        // Trimming must come before colours and tangents, since it replaces the part whose
        // vertices they write.
        if (mesh.trim.wanted && !trimPlane(mesh, materials[mesh.material], pictures, error))
            return false;
        // The material index is the name's position in materialOrder. Each mesh has exactly one
        // part here, set by shape or trimPlane.
        for (size_t m = 0; m < materialOrder.size(); ++m) {
            if (materialOrder[m] == mesh.material)
                mesh.desc.parts[0].material = static_cast<uint32_t>(m);
        }
        if (mesh.coloured) {
            // One coloured mesh makes the whole model's format carry vertex colours. Uncoloured
            // meshes then keep the white their generator gave.
            recipe.model.format |= 0x80000;
            for (elModelVertex& vertex : mesh.desc.parts[0].vertices) vertex.colour = mesh.colour;
        }
        // Tangents are made from the final vertices, after trimming and colouring.
        if (tangents) elComputeTangents(mesh.desc.parts[0]);
        recipe.model.meshes.push_back(mesh.desc);
        if (mesh.spinAxis >= 0) {
            // A spinning mesh gets a node at its own translation, named like its channel.
            elAnimationNodeDesc node;
            node.name = mesh.desc.name;
            const elVec3& position = mesh.desc.transform.translation();
            node.translation[0] = position.x;
            node.translation[1] = position.y;
            node.translation[2] = position.z;
            recipe.animation.nodes.push_back(node);
            recipe.animation.channels.push_back(spin(mesh));
        }
    }
    return true;
}
