#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A whole Ogg Vorbis file decoded by vorbisfile itself, as 16-bit samples (channels interleaved):
// what a player of the file must produce, sample for sample. Empty when the file does not open.
inline std::vector<int16_t> decodeOgg(const std::string& ogg) {
    struct Memory {
        const std::string* bytes;
        size_t position = 0;
        static size_t read(void* buffer, size_t size, size_t count, void* source) {
            auto* m = static_cast<Memory*>(source);
            const size_t n = std::min(size * count, m->bytes->size() - m->position);
            memcpy(buffer, m->bytes->data() + m->position, n);
            m->position += n;
            return size == 0 ? 0 : n / size;
        }
    };
    Memory memory{&ogg};
    OggVorbis_File file;
    std::vector<int16_t> pcm;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, {Memory::read, nullptr, nullptr, nullptr}) !=
        0) {
        return pcm;
    }
    char buffer[8192];
    int section = 0;
    long got = 0;
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const size_t at = pcm.size();
        pcm.resize(at + static_cast<size_t>(got) / 2);
        memcpy(pcm.data() + at, buffer, static_cast<size_t>(got));
    }
    ov_clear(&file);
    return pcm;
}
