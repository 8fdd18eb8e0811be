#pragma once

#include <string>
#include <vector>

// The demo data's recipes are text: one command a line, words separated by spaces, '#' starting
// a comment. A line is its command word and the words after it.
struct elRecipeLine {
    int number = 0;
    std::vector<std::string> words;
};

std::vector<elRecipeLine> elReadRecipe(const std::string& text);

// The number after a key in a line's words ("radius 2"), or fallback when the key is absent.
// False, with the reason, when the word after the key is not a number.
bool elRecipeNumber(const elRecipeLine& line, const char* key, float fallback, float& value,
                    std::string& error);
// Word i as a number; false with the reason when it is missing or not a number.
bool elRecipeWordNumber(const elRecipeLine& line, size_t i, float& value, std::string& error);
