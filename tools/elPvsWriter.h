#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes visibility sets (".p", version 512): the part names, then one record per cell with its
// centre, six planes and a byte per part that is visible from inside it.
struct elPvsCell {
    float centre[3] = {};
    // A point is inside when the plane values a x + b y + c z + d are, in order, below 0, at or
    // above 0, below 0, at or above 0, below 0, at or above 0.
    float planes[6][4] = {};
    std::vector<uint8_t> visible;  // one byte per part
};

// The axis-aligned box from low to high as a cell.
elPvsCell elPvsBoxCell(const float (&low)[3], const float (&high)[3], std::vector<uint8_t> visible);

struct elPvsDesc {
    std::string name;
    std::vector<std::string> parts;  // part model names, relative to the set's folder
    std::vector<elPvsCell> cells;
};

// The file; empty, with the reason, for more than 65535 parts or cells, or a cell whose visible
// bytes do not match the parts.
std::string elWritePvs(const elPvsDesc& set, std::string& error);
