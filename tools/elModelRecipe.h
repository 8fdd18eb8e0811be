#pragma once

#include <functional>
#include <string>

#include "tools/elAnimationWriter.h"
#include "tools/elModelWriter.h"

struct elPicture;

// A model recipe (".mesh" under data/): meshes made by the mesh generator, their materials, and
// a default animation. Commands:
//   mesh <name>                    starts a mesh; lines before the first belong to one named
//                                  after the file
//   parent <mesh>                  the mesh hangs from an earlier one
//   position <x> <y> <z>           the mesh's place under its parent
//   shape sphere [radius r] [segments n] [rings n]
//   shape halfsphere [radius r] [segments n] [rings n]
//                                  the +z half of the sphere, closed by a disc at z = 0; rings
//                                  counted from the pole to the rim
//   shape ring [inner r] [outer r] [segments n]
//   shape box [x l] [y l] [z l]
//   shape plane [x l] [y l] [repeat n] [sides 1|2] [trim 0|1]
//                                  a flat picture in the xy plane facing +z (two sides: also
//                                  -z), its right side toward +x, its texture repeated n times;
//                                  trimmed, only the rectangles where its material's first
//                                  texture shows (see elTrimmedPlaneMesh): for sparse pictures
//                                  drawn without a mip chain, such as a sheet of stars
//   shape ship [length l]
//   shape station [radius r]
//   shape asteroid [radius r] [seed n] [detail n]
//   material <name> [texture <name>] [type n] [cull n]
//   colour <r> <g> <b> <a>         the mesh's vertex colour (0-255); the model then carries
//                                  vertex colours
//   spin <x|y|z> <seconds>         the mesh turns once about the axis in that time, looping
//   tangents                       the whole model carries tangent frames (for normal maps),
//                                  made from each mesh's texture coordinates
struct elModelRecipe {
    elModelDesc model;
    elAnimationDesc animation;  // no channels when nothing spins
};

// Finds the picture of a texture named in a recipe, as it will be sampled; false with the reason
// when there is none.
using elRecipePictureLookup =
    std::function<bool(const std::string& texture, elPicture& picture, std::string& error)>;

// False, with the reason and its line, for an unknown command, a mesh without a shape or a
// material, an unknown parent, or a trimmed plane whose texture the lookup cannot give or that
// is clear.
bool elParseModelRecipe(const std::string& text, const std::string& defaultName,
                        elModelRecipe& recipe, std::string& error,
                        const elRecipePictureLookup& pictures = nullptr);
