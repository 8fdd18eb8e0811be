/*
 * Reads a font recipe line by line. For each line it rasterises the font into an atlas, adds that
 * atlas to the texture pack keyed by the lowered set name, and keeps the glyph table. Only once
 * every line has succeeded are the packs and the Lua font script written into files, so a failing
 * line returns early without touching files. The error carries the line number.
 */
#include "tools/elFontRecipe.h"

#include <sstream>
#include <vector>

#include "tools/elFontWriter.h"
#include "tools/elTexturePackWriter.h"

const char* const kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";

namespace {

// The cell count for button fonts; padButtons' list plus the space glyph must fit in it.
constexpr uint32_t kButtonCells = 16;
constexpr uint32_t kDefaultAtlasWidth = 512;

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool elBuildFontRecipe(const std::string& recipe, std::map<std::string, std::string>& files,
                       std::string& error) {
    std::vector<elFontTable> tables;
    std::map<std::string, elTexturePackWriter> packs;
    std::istringstream lines(recipe);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::string at = "line " + std::to_string(lineNumber) + ": ";
        // Everything from the first '#' is cut, so a blank or comment-only line has no first word
        // and the next check skips it.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        elFontTable table;
        std::string kind, file;
        if (!(words >> table.global)) continue;
        uint32_t size = 0, atlasWidth = kDefaultAtlasWidth;
        if (!(words >> table.resource >> table.texture >> kind >> file >> size) || size == 0 ||
            size > 512 || (kind != "text" && kind != "buttons")) {
            error = at + "expected <global> <set> <texture> text|buttons <font> <size>";
            return false;
        }
        // With no seventh word the read fails and atlasWidth keeps its default; the range is
        // checked only when a number was read.
        if (words >> atlasWidth && (atlasWidth < 16 || atlasWidth > 4096)) {
            error = at + "the atlas width must lie in 16-4096";
            return false;
        }
        // The set name is lowered so sets differing only in case share one pack and one output
        // path. Texture names keep their case but are compared lowered.
        table.resource = lowered(table.resource);
        const std::string path = file.find('/') == std::string::npos
                                     ? std::string(kSystemFontFolder) + "/" + file
                                     : file;
        elFontRasteriser rasteriser;
        elPicture atlas;
        if (!rasteriser.open(path, error)) {
            error = at + error;
            return false;
        }
        // Button fonts draw their texture's colours, while text fonts use only its alpha.
        table.colour = kind == "buttons";
        const bool made = table.colour
                              ? rasteriser.renderButtons(size, elFontRasteriser::padButtons(),
                                                         kButtonCells, atlas, table.glyphs, error)
                              : rasteriser.render(size, elFontRasteriser::textCodes(), atlasWidth,
                                                  atlas, table.glyphs, error);
        if (!made) {
            error = at + error;
            return false;
        }
        // operator[] makes an empty pack the first time a set appears, so later lines naming the
        // same set add to it.
        elTexturePackWriter& pack = packs[table.resource];
        for (const elTexturePackWriter::Texture& texture : pack.textures()) {
            if (lowered(texture.name) == lowered(table.texture)) {
                error = at + "texture " + table.texture + " is already in " + table.resource;
                return false;
            }
        }
        pack.addPicture(table.texture, atlas, false);
        tables.push_back(std::move(table));
    }
    for (const auto& [set, pack] : packs)
        files["graphics/" + set + "/batchtextures.brres"] = pack.write();
    // The tables go into the script in recipe order.
    files["scripts/config/ui.luac"] = elWriteFontScript(tables);
    return true;
}
