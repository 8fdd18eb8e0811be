#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/elPicture.h"

// Writes texture packs ("batchtextures.brres"): the "TABT" header (version 4), one 24-byte entry
// per texture, the names blob and the data blob of whole DDS images, each image starting on a
// 4-byte boundary. Names must be unique ignoring case (the engine takes the first match).
class elTexturePackWriter {
public:
    struct Texture {
        std::string name;
        std::string dds;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t kind = 0;  // 1 cut out, 2 blended, 0 opaque
    };

    // A DDS image as it is, with the size and kind the entry records.
    void add(const std::string& name, const std::string& dds, uint32_t width, uint32_t height,
             uint32_t kind);
    // A picture written as a DDS image, its kind taken from its alpha.
    void addPicture(const std::string& name, const elPicture& picture, bool mipmaps);
    // A PNG (converted, with mip maps) or DDS file (kept as it is, kind 0); false with the reason
    // for anything else.
    bool addFile(const std::string& name, const std::string& bytes, std::string& error);

    const std::vector<Texture>& textures() const { return textures_; }
    std::string write() const;

private:
    std::vector<Texture> textures_;
};
