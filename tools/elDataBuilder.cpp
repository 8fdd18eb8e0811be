#include "tools/elDataBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/elBulletFileWriter.h"
#include "tools/elDdsWriter.h"
#include "tools/elFontRecipe.h"
#include "tools/elHudArt.h"
#include "tools/elMenuArt.h"
#include "tools/elModelRecipe.h"
#include "tools/elScriptSyntaxCheck.h"
#include "tools/elSoundRecipe.h"
#include "tools/elStringTableWriter.h"
#include "tools/elTexturePackWriter.h"
#include "tools/elTextureRecipe.h"

namespace {

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Files about the data, not data.
bool isNote(const std::string& relative) { return relative == "README.md"; }

// Every file no other step claimed goes into the pack as it is.
bool packRemainingFiles(elDataBuild& build, std::string& error) {
    return build.pack.addFolder(build.source, elPackMethod::smallest, error,
                                [&build](const std::string& relative) {
                                    return !isNote(relative) && !build.isClaimed(relative);
                                });
}

std::string joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) text += (text.empty() ? "" : "\n") + message;
    return text;
}

// Script load errors are silent in the game: every Lua file must parse before anything is packed.
bool checkScripts(elDataBuild& build, std::string& error) {
    std::vector<std::string> errors;
    if (elCheckScriptsUnder(build.source, errors)) return true;
    error = joined(errors);
    return false;
}

// The readable string sources under strings/ become the key index and the group text files.
bool packStrings(elDataBuild& build, std::string& error) {
    const std::string folder = build.source + "/strings";
    if (!std::filesystem::is_directory(folder)) return true;
    std::map<std::string, std::string> files;
    std::vector<std::string> errors;
    if (!elStringTableWriter::buildSources(folder, files, errors)) {
        error = joined(errors);
        return false;
    }
    for (const auto& [relative, bytes] : files) {
        if (!build.pack.add("strings/" + relative, bytes, elPackMethod::smallest, error)) {
            return false;
        }
    }
    build.claimed.insert("strings");
    return true;
}

// Sources under folder (relative to the data folder, '/' separated) whose names end in ending,
// in name order.
std::vector<std::string> sourcesEnding(const elDataBuild& build, const std::string& folder,
                                       const std::string& ending) {
    std::vector<std::string> found;
    const std::filesystem::path root(build.source);
    if (!std::filesystem::is_directory(root / folder)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (relative.size() >= ending.size() &&
            relative.compare(relative.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(relative);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string readSource(const elDataBuild& build, const std::string& relative) {
    return readWholeFile(build.source + "/" + relative);
}

std::string stem(const std::string& relative) {
    const std::string name = std::filesystem::path(relative).stem().string();
    return name;
}

// The pictures a model recipe shapes meshes by: the texture recipes (".tex") in the textures
// folder beside it, painted as their pack stores them. A picture with a mip chain is refused,
// since its smaller levels spread each texel beyond the cut.
elRecipePictureLookup texturesBeside(const elDataBuild& build, const std::string& recipePath) {
    const std::string folder = std::filesystem::path(recipePath).parent_path().generic_string();
    return [&build, folder](const std::string& texture, elPicture& picture, std::string& error) {
        const std::string file = folder + "/textures/" + texture + ".tex";
        if (!std::filesystem::is_regular_file(std::filesystem::path(build.source) / file)) {
            error = "no texture recipe " + file;
            return false;
        }
        elTextureRecipe recipe;
        if (!elPaintTextureRecipe(readSource(build, file), recipe, error)) {
            error = file + ": " + error;
            return false;
        }
        if (recipe.cube || recipe.mipmaps) {
            error = file + " is not a flat picture without mip levels";
            return false;
        }
        picture = std::move(recipe.picture);
        return true;
    };
}

// Every model recipe (".mesh") under graphics/ becomes the model file beside it, with its
// default animation when a mesh spins.
bool buildModels(elDataBuild& build, std::string& error) {
    for (const std::string& relative : sourcesEnding(build, "graphics", ".mesh")) {
        elModelRecipe recipe;
        const std::string base = relative.substr(0, relative.size() - 5);
        if (!elParseModelRecipe(readSource(build, relative), stem(relative), recipe, error,
                                texturesBeside(build, relative))) {
            error = relative + ": " + error;
            return false;
        }
        const std::string model = elWriteModel(recipe.model, error);
        if (model.empty() ||
            !build.pack.add(base + ".bdae", model, elPackMethod::smallest, error)) {
            error = relative + ": " + error;
            return false;
        }
        if (!recipe.animation.channels.empty()) {
            const std::string animation = elWriteAnimation(recipe.animation, error);
            if (animation.empty() ||
                !build.pack.add(base + ".anim.bdae", animation, elPackMethod::smallest, error)) {
                error = relative + ": " + error;
                return false;
            }
        }
        build.claimed.insert(relative);
    }
    return true;
}

// The list "graphics/bodies.txt" names the models (one a line, "#" starts a comment) whose
// physics file, "graphics/<model>.bullet", is the convex hull of their model recipe.
bool buildPhysicsFiles(elDataBuild& build, std::string& error) {
    const std::string list = "graphics/bodies.txt";
    if (!std::filesystem::is_regular_file(build.source + "/" + list)) return true;
    std::istringstream lines(readSource(build, list));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = list + ": line " + std::to_string(number) + ": ";
        std::istringstream words(line.substr(0, line.find('#')));
        std::string model, extra;
        if (!(words >> model)) continue;
        if (words >> extra) {
            error = where + "one model name a line";
            return false;
        }
        const std::string recipePath = "graphics/" + model + ".mesh";
        if (!std::filesystem::is_regular_file(build.source + "/" + recipePath)) {
            error = where + "no model recipe " + recipePath;
            return false;
        }
        elModelRecipe recipe;
        std::vector<uint8_t> file;
        if (!elParseModelRecipe(readSource(build, recipePath), stem(recipePath), recipe, error,
                                texturesBeside(build, recipePath)) ||
            (file = writeModelHullFile(recipe.model, error)).empty() ||
            !build.pack.add("graphics/" + model + ".bullet", std::string(file.begin(), file.end()),
                            elPackMethod::smallest, error)) {
            error = where + error;
            return false;
        }
    }
    build.claimed.insert(list);
    return true;
}

// Every folder named "textures" under graphics/ becomes one texture pack of its pictures (PNG
// and DDS files, and ".tex" recipes), each named by its file name without the extension; a
// folder named "set" becomes the texture set of the folder it is in (the form in which sprite
// sets and environment cubes are asked for).
bool buildTexturePacks(elDataBuild& build, std::string& error) {
    const std::filesystem::path root(build.source);
    if (!std::filesystem::is_directory(root / "graphics")) return true;
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "graphics")) {
        const std::filesystem::path name = entry.path().filename();
        if (entry.is_directory() && (name == "textures" || name == "set"))
            folders.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.is_regular_file())
                files.push_back(entry.path().lexically_relative(root).generic_string());
        }
        std::sort(files.begin(), files.end());
        elTexturePackWriter pack;
        for (const std::string& file : files) {
            const std::string extension = std::filesystem::path(file).extension().string();
            bool made = true;
            if (extension == ".tex") {
                elTextureRecipe recipe;
                made = elPaintTextureRecipe(readSource(build, file), recipe, error);
                if (made && recipe.cube) {
                    const uint32_t size = recipe.faces[0].width;
                    pack.add(stem(file), elWriteCubeDds(recipe.faces, recipe.mipmaps), size, size,
                             0);
                } else if (made) {
                    pack.addPicture(stem(file), recipe.picture, recipe.mipmaps);
                }
            } else if (extension == ".png" || extension == ".dds") {
                made = pack.addFile(stem(file), readSource(build, file), error);
            } else {
                error = "not a picture";
                made = false;
            }
            if (!made) {
                error = file + ": " + error;
                return false;
            }
        }
        const std::filesystem::path place(folder);
        const std::string packFolder =
            place.filename() == "set" ? place.parent_path().generic_string() : folder;
        if (!build.pack.add(packFolder + "/batchtextures.brres", pack.write(),
                            elPackMethod::smallest, error))
            return false;
        build.claimed.insert(folder);
    }
    return true;
}

// "audio/sounds.txt" becomes the sound banks in the pack; "audio/music.txt" becomes Ogg files
// beside it, since music streams from loose files.
bool buildSounds(elDataBuild& build, std::string& error) {
    const std::string sounds = build.source + "/audio/sounds.txt";
    if (std::filesystem::is_regular_file(sounds)) {
        std::map<std::string, std::string> banks;
        if (!elBuildSoundBanks(readWholeFile(sounds), banks, error)) {
            error = "audio/sounds.txt: " + error;
            return false;
        }
        for (const auto& [path, bytes] : banks) {
            if (!build.pack.add(path, bytes, elPackMethod::smallest, error)) return false;
        }
        build.claimed.insert("audio/sounds.txt");
    }
    const std::string music = build.source + "/audio/music.txt";
    if (std::filesystem::is_regular_file(music)) {
        std::map<std::string, std::string> files;
        if (!elBuildMusic(readWholeFile(music), files, error)) {
            error = "audio/music.txt: " + error;
            return false;
        }
        for (const auto& [path, bytes] : files) {
            const std::filesystem::path target = std::filesystem::path(build.output) / path;
            std::error_code failed;
            std::filesystem::create_directories(target.parent_path(), failed);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                error = "cannot write " + target.string();
                return false;
            }
        }
        build.claimed.insert("audio/music.txt");
    }
    return true;
}

// The font recipe "fonts/fonts.txt" becomes the fonts' texture packs and the "config/ui" script
// with their tables.
bool buildFonts(elDataBuild& build, std::string& error) {
    const std::string recipe = "fonts/fonts.txt";
    if (!std::filesystem::is_regular_file(build.source + "/" + recipe)) return true;
    std::map<std::string, std::string> files;
    if (!elBuildFontRecipe(readSource(build, recipe), files, error)) {
        error = recipe + ": " + error;
        return false;
    }
    for (const auto& [relative, bytes] : files) {
        if (!build.pack.add(relative, bytes, elPackMethod::smallest, error)) return false;
    }
    build.claimed.insert("fonts");
    return true;
}

// An art recipe drawn by code becomes texture packs; claimed is the source left out of the
// plain files that follow.
using elArtDrawer = bool (*)(const std::string&, std::map<std::string, std::string>&, std::string&);
bool packDrawnArt(elDataBuild& build, const std::string& recipe, const std::string& claimed,
                  elArtDrawer draw, std::string& error) {
    if (!std::filesystem::is_regular_file(build.source + "/" + recipe)) return true;
    std::map<std::string, std::string> packs;
    if (!draw(readSource(build, recipe), packs, error)) {
        error = recipe + ": " + error;
        return false;
    }
    for (const auto& [relative, bytes] : packs) {
        if (!build.pack.add(relative, bytes, elPackMethod::smallest, error)) return false;
    }
    build.claimed.insert(claimed);
    return true;
}

// The menu art recipe "graphics/menus.art" becomes the menus' texture packs.
bool buildMenuArt(elDataBuild& build, std::string& error) {
    return packDrawnArt(build, "graphics/menus.art", "graphics/menus.art", elBuildMenuArt, error);
}

// The HUD art recipe "hud/art.txt" becomes the texture packs of its pictures.
bool buildHudArt(elDataBuild& build, std::string& error) {
    return packDrawnArt(build, "hud/art.txt", "hud", elBuildHudArt, error);
}

// The steps in order. Add a step per kind of data before the last one.
const elDataStep kSteps[] = {
    {"scripts", checkScripts},      {"strings", packStrings},        {"models", buildModels},
    {"physics", buildPhysicsFiles}, {"textures", buildTexturePacks}, {"sounds", buildSounds},
    {"fonts", buildFonts},          {"menu art", buildMenuArt},      {"hud", buildHudArt},
    {"files", packRemainingFiles},
};

}  // namespace

bool elDataBuild::isClaimed(const std::string& relative) const {
    for (size_t end = relative.find('/'); end != std::string::npos;
         end = relative.find('/', end + 1)) {
        if (claimed.count(relative.substr(0, end))) return true;
    }
    return claimed.count(relative) != 0;
}

bool elBuildDemoData(const std::string& source, const std::string& output, std::string& error) {
    elDataBuild build;
    build.source = source;
    build.output = output;
    if (!build.pack.open(output, 0, error)) return false;
    for (const elDataStep& step : kSteps) {
        if (!step.run(build, error)) {
            error = std::string(step.name) + ": " + error;
            return false;
        }
    }
    return build.pack.finish(error);
}
