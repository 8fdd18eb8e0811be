#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Inputs of targets that read several files: the files one after another, each followed by a
// separator line. A separator rather than length fields keeps the files apart when the fuzzer
// inserts or removes bytes inside one of them.
inline constexpr std::string_view kFuzzPartSeparator = "\n#--kestavo-part--#\n";

// The first `count` parts of the input, as views into it; parts the input does not have are
// empty, and whatever follows the last wanted part belongs to it.
inline std::vector<std::string_view> splitFuzzParts(const uint8_t* data, size_t size,
                                                    size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t at = rest.find(kFuzzPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kFuzzPartSeparator.size());
    }
    parts.push_back(rest);
    parts.resize(count);
    return parts;
}

inline std::string joinFuzzParts(const std::vector<std::string>& parts) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += kFuzzPartSeparator;
        joined += parts[i];
    }
    return joined;
}
