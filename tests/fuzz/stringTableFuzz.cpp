// The string table's key index ("strings/tokens.dat") and group 0's text file read through the
// file manager as the game reads them, then texts looked up by key. Input parts: the key index,
// the text file, and keys to look up (one a line).
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/elStringTable.h"
#include "tests/fuzz/fuzzParts.h"
#include "tests/support/memoryFileManager.h"

namespace {

// The first group's name as the key index states it, so that its text file can be placed where
// the table will look for it; empty when the index is too short to name one.
std::string firstGroupName(std::string_view index) {
    auto word = [&](size_t at) {
        uint32_t value = 0;
        if (at + 4 <= index.size()) std::memcpy(&value, index.data() + at, 4);
        return value;
    };
    const uint32_t length = word(12);
    if (index.size() < 24 || length > index.size() - 24) return {};
    return std::string(index.substr(24, length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = splitFuzzParts(data, size, 3);
    // A copy of its own, so that a read past its end is a read past a buffer.
    const std::string textFile(parts[1]);
    MemoryFileManager files;
    files.add("strings/tokens.dat", std::string(parts[0]));
    files.add("strings/" + firstGroupName(parts[0]) + "/us.str", textFile);

    elStringTable table;
    table.loadIndex();
    table.selectLanguage();
    const auto* texts = reinterpret_cast<const uint8_t*>(textFile.data());
    for (uint32_t group = 1; group < table.groupCount(); ++group) {
        table.loadGroupTexts(group, texts, textFile.size());
    }
    size_t at = 0;
    while (at <= parts[2].size()) {
        size_t end = parts[2].find('\n', at);
        if (end == std::string_view::npos) end = parts[2].size();
        const std::string key(parts[2].substr(at, end - at));
        const char16_t* text = table.getText(key.c_str());
        // The text must be terminated within readable memory.
        while (*text != 0) ++text;
        at = end + 1;
    }
    table.unloadGroups(~0u);
    return 0;
}
