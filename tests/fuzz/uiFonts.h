#pragma once

// What the UI font target and its seeds share: the texture sets its fonts draw from, written
// with the project's texture pack writer, and kept in memory for the whole run.
#include <string>
#include <utility>
#include <vector>

#include "tools/elTexturePackWriter.h"

// The text fonts' set holds "text", the button font's set holds "buttons".
inline const std::vector<std::pair<std::string, std::string>>& uiFuzzFontSets() {
    static const std::vector<std::pair<std::string, std::string>> sets = [] {
        std::vector<std::pair<std::string, std::string>> made;
        elTexturePackWriter text;
        text.addPicture("text", elPicture(128, 32), false);
        made.emplace_back("fuzz/fonts", text.write());
        elTexturePackWriter buttons;
        buttons.addPicture("buttons", elPicture(64, 16), false);
        made.emplace_back("fuzz/buttons", buttons.write());
        return made;
    }();
    return sets;
}
