/*
 * Packs a list of sounds into one little-endian bank image. The add methods turn each sound into
 * raw bytes: 16-bit PCM is split into byte pairs, 8-bit PCM is copied as is, and ADPCM goes
 * through the encoder. bytes() then writes every entry's offsets into shared name, cue and sample
 * sections. Entries build up in entries_ and are never cleared.
 */
#include "tools/elWaveBatchWriter.h"

#include <cstdio>

#include "tools/elAdpcmEncoder.h"

namespace {

void putU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

void elWaveBatchWriter::addPcm16(const std::string& name, uint32_t sampleRate, uint32_t channels,
                                 const std::vector<int16_t>& samples,
                                 const std::vector<uint32_t>& cues) {
    // decodedSamples counts interleaved samples, not frames: 100 stereo frames give 200 samples
    // and 400 data bytes.
    Entry e{name, 0, sampleRate, channels, cues, {}, static_cast<uint32_t>(samples.size())};
    e.data.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        e.data.push_back(static_cast<uint8_t>(s & 0xFF));
        // The cast to unsigned before shifting gives -2 (0xFFFE) the bytes FE then FF.
        e.data.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    entries_.push_back(std::move(e));
}

void elWaveBatchWriter::addPcm8(const std::string& name, uint32_t sampleRate, uint32_t channels,
                                const std::vector<uint8_t>& samples,
                                const std::vector<uint32_t>& cues) {
    entries_.push_back(
        {name, 1, sampleRate, channels, cues, samples, static_cast<uint32_t>(samples.size())});
}

bool elWaveBatchWriter::addAdpcm(const std::string& name, uint32_t sampleRate, uint32_t channels,
                                 const std::vector<int16_t>& samples, uint32_t blockBytes,
                                 const std::vector<uint32_t>& cues) {
    // Zero channels would divide by zero on the next line.
    if (channels == 0) return false;
    elAdpcmData encoded =
        elEncodeImaAdpcm(samples.data(), samples.size() / channels, channels, blockBytes);
    // An empty result means the encoder refused the layout, so no entry is added.
    if (encoded.bytes.empty()) return false;
    entries_.push_back({name, 2, sampleRate, channels, cues, std::move(encoded.bytes),
                        static_cast<uint32_t>(samples.size())});
    return true;
}

std::string elWaveBatchWriter::bytes() const {
    std::string names;
    std::string cueTable;
    std::string entryTable;
    std::string sampleData;
    uint32_t cueCount = 0;
    for (const Entry& e : entries_) {
        // The name offset is measured from the start of the name section.
        putU32(entryTable, static_cast<uint32_t>(names.size()));
        names += e.name;
        names.push_back('\0');
        putU32(entryTable, e.formatCode);
        putU32(entryTable, e.sampleRate);
        putU32(entryTable, e.channels);
        // Index of this entry's first cue in the shared cue table, with the cue count stored next.
        putU32(entryTable, cueCount);
        putU32(entryTable, static_cast<uint32_t>(e.cues.size()));
        for (uint32_t cue : e.cues) putU32(cueTable, cue);
        cueCount += static_cast<uint32_t>(e.cues.size());
        // The data offset is measured from the start of the sample-data section.
        putU32(entryTable, static_cast<uint32_t>(sampleData.size()));
        putU32(entryTable, static_cast<uint32_t>(e.data.size()));
        putU32(entryTable, e.decodedSamples);
        sampleData.append(e.data.begin(), e.data.end());
    }
    std::string out = "TABW";
    putU16(out, 0xFEFF);
    putU16(out, 7);
    putU32(out, static_cast<uint32_t>(entries_.size()));
    putU32(out, static_cast<uint32_t>(names.size()));
    putU32(out, cueCount);
    putU32(out, 0);
    putU32(out, static_cast<uint32_t>(sampleData.size()));
    return out + names + cueTable + entryTable + sampleData;
}

bool elWaveBatchWriter::writeFile(const std::string& path) const {
    const std::string image = bytes();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = fwrite(image.data(), 1, image.size(), file) == image.size();
    // fclose is checked as well, so a failure to flush on close still returns false.
    return fclose(file) == 0 && written;
}
