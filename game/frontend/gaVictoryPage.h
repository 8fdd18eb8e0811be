#pragma once

#include <cstdint>

// Where the victory picture of a level is found: a folder per galaxy, and in it a texture set
// and a texture named by the level's victory image key.
struct gaVictoryPage {
    static constexpr int32_t kFolderCount = 4;
    static constexpr int32_t kPathSize = 100;
    static const char* const kFolders[kFolderCount];

    // True when the level is in the campaign, names a victory image and lies in a galaxy that
    // has a folder; then the texture set is "<folder>/<image>" and the texture the image key.
    // Galaxies beyond the folder table have no page.
    static bool find(int32_t level, char (&textureSet)[kPathSize], char (&texture)[32]);
};
