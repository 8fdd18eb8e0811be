/*
 * Collects textures as DDS bytes with their size and kind, then writes them as one pack with all
 * numbers little-endian. add is where every entry is stored: addPicture encodes a picture to DDS
 * first, and addFile keeps a DDS as it is or decodes a PNG and encodes it with mip maps. write
 * lays out a 28-byte header, then the 24-byte entries, the NUL-terminated names and the data.
 */
#include "tools/elTexturePackWriter.h"

#include "tools/elDdsWriter.h"

namespace {

// Least significant byte first.
void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

void elTexturePackWriter::add(const std::string& name, const std::string& dds, uint32_t width,
                              uint32_t height, uint32_t kind) {
    textures_.push_back(Texture{name, dds, width, height, kind});
}

void elTexturePackWriter::addPicture(const std::string& name, const elPicture& picture,
                                     bool mipmaps) {
    add(name, elWriteDds(picture, mipmaps), picture.width, picture.height, elPictureKind(picture));
}

bool elTexturePackWriter::addFile(const std::string& name, const std::string& bytes,
                                  std::string& error) {
    uint32_t width = 0, height = 0;
    // The DDS size read is tried first, so a DDS file never reaches the PNG reader.
    if (elReadDdsSize(bytes, width, height)) {
        add(name, bytes, width, height, 0);
        return true;
    }
    elPicture picture;
    if (!elReadPng(bytes, picture, error)) {
        error = name + ": neither DDS nor " + error;
        return false;
    }
    addPicture(name, picture, true);
    return true;
}

std::string elTexturePackWriter::write() const {
    std::string names, data;
    std::string entries;
    for (const Texture& texture : textures_) {
        while (data.size() % 4) data.push_back('\0');
        // Offsets count from the start of the names and data blobs. The data offset is taken after
        // padding, so a 6-byte image is followed by 2 zero bytes before the next one.
        put32(entries, static_cast<uint32_t>(names.size()));
        put32(entries, static_cast<uint32_t>(data.size()));
        put32(entries, static_cast<uint32_t>(texture.dds.size()));
        put32(entries, texture.width);
        put32(entries, texture.height);
        put32(entries, texture.kind);
        names += texture.name;
        names.push_back('\0');
        data += texture.dds;
    }
    // The data blob starts on a 4-byte boundary too.
    while ((28 + entries.size() + names.size()) % 4) names.push_back('\0');
    // The header is 4 tag bytes and six 32-bit fields, 28 bytes in all, which the names padding
    // above relies on.
    std::string out = "TABT";
    put32(out, 0);
    put32(out, 4);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(textures_.size()));
    put32(out, static_cast<uint32_t>(names.size()));
    put32(out, static_cast<uint32_t>(data.size()));
    return out + entries + names + data;
}
