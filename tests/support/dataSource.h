#pragma once

#include <string>

#include "tests/support/tempFolder.h"

// A file of the demo data's sources, data/<relative>, whole; empty when it is missing. For test
// programs built with KESTAVO_DATA_SOURCE.
inline std::string readDataSource(const std::string& relative) {
    return readFile(std::string(KESTAVO_DATA_SOURCE) + "/" + relative);
}
