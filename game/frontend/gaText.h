#pragma once

#include <cctype>

#include "engine/core/elStringTable.h"

// Names of files and resources compare without regard to case, as the file system of the
// platform the data was made on compares them.
inline bool gaSameNameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// A key's text in the current language; "(ERROR)", as for a group that is not loaded, while
// there is no string table.
inline const char16_t* gaKeyText(const char* key) {
    const elStringTable* table = elStringTable::getInstance();
    return table ? table->getText(key) : u"(ERROR)";
}
