#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds a sound bank (".wavebatch"): a 28-byte header ("TABW", 0xFEFF, version 7, entry count,
// name-table bytes, cue count, 0, sample-data bytes), the zero-terminated names, the cue table,
// one 36-byte entry per sound and the sample data, all little-endian. Entries keep the order in
// which they were added; names are stored as given.
class elWaveBatchWriter {
public:
    struct Entry {
        std::string name;
        uint32_t formatCode = 0;  // 0 16-bit PCM, 1 8-bit PCM, 2 IMA ADPCM
        uint32_t sampleRate = 0;
        uint32_t channels = 0;
        std::vector<uint32_t> cues;  // positions in samples
        std::vector<uint8_t> data;
        uint32_t decodedSamples = 0;
    };

    // Interleaved 16-bit signed samples.
    void addPcm16(const std::string& name, uint32_t sampleRate, uint32_t channels,
                  const std::vector<int16_t>& samples, const std::vector<uint32_t>& cues = {});
    // Interleaved 8-bit unsigned samples.
    void addPcm8(const std::string& name, uint32_t sampleRate, uint32_t channels,
                 const std::vector<uint8_t>& samples, const std::vector<uint32_t>& cues = {});
    // Encoded as IMA ADPCM blocks of blockBytes; the entry's decoded count is the input's.
    // False when the encoder refuses the layout.
    bool addAdpcm(const std::string& name, uint32_t sampleRate, uint32_t channels,
                  const std::vector<int16_t>& samples, uint32_t blockBytes,
                  const std::vector<uint32_t>& cues = {});
    void add(const Entry& entry) { entries_.push_back(entry); }

    std::string bytes() const;
    bool writeFile(const std::string& path) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};
