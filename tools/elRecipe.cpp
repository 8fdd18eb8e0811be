/*
 * Splits recipe text into lines of whitespace-separated words and reads numbers from them. Each
 * kept line records its line number in the text so that errors can point to it.
 */
#include "tools/elRecipe.h"

#include <cstdlib>
#include <sstream>

std::vector<elRecipeLine> elReadRecipe(const std::string& text) {
    std::vector<elRecipeLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const size_t comment = raw.find('#');
        // Everything from the first '#' is dropped. A line left with no words is skipped but still
        // counted.
        if (comment != std::string::npos) raw.resize(comment);
        std::istringstream words(raw);
        elRecipeLine line;
        line.number = number;
        for (std::string word; words >> word;) line.words.push_back(word);
        if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
}

bool elRecipeWordNumber(const elRecipeLine& line, size_t i, float& value, std::string& error) {
    if (i < line.words.size()) {
        char* end = nullptr;
        const std::string& word = line.words[i];
        value = std::strtof(word.c_str(), &end);
        // The whole word must parse: "2x" fails and "1e3" gives 1000.
        if (end != word.c_str() && *end == '\0') return true;
    }
    error = "line " + std::to_string(line.number) + ": a number is missing after '" +
            line.words[i > 0 ? i - 1 : 0] + "'";
    return false;
}

bool elRecipeNumber(const elRecipeLine& line, const char* key, float fallback, float& value,
                    std::string& error) {
    // The search starts at word 1, so a line's first word never matches a key. The first match
    // wins, and a key that is missing gives the fallback.
    for (size_t i = 1; i < line.words.size(); ++i) {
        if (line.words[i] == key) return elRecipeWordNumber(line, i + 1, value, error);
    }
    value = fallback;
    return true;
}
