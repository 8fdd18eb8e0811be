/*
 * Builds a visibility set file: a 12-byte header, one 32-bit name offset per part, fixed-size cell
 * records, then the pool of null-ended names. Values are appended as raw memory, so their byte
 * order is the host's.
 */
#include "tools/elPvsWriter.h"

#include <cstring>

namespace {

template <class T>
void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

elPvsCell elPvsBoxCell(const float (&low)[3], const float (&high)[3],
                       std::vector<uint8_t> visible) {
    elPvsCell cell;
    for (int axis = 0; axis < 3; ++axis) {
        cell.centre[axis] = (low[axis] + high[axis]) / 2;
        // Below the high face, at or above the low face.
        cell.planes[2 * axis][axis] = 1;
        cell.planes[2 * axis][3] = -high[axis];
        cell.planes[2 * axis + 1][axis] = 1;
        cell.planes[2 * axis + 1][3] = -low[axis];
    }
    cell.visible = std::move(visible);
    return cell;
}

std::string elWritePvs(const elPvsDesc& set, std::string& error) {
    if (set.parts.size() > 0xFFFF || set.cells.size() > 0xFFFF) {
        error = "more than 65535 parts or cells";
        return {};
    }
    const uint32_t parts = static_cast<uint32_t>(set.parts.size());
    // Rounds down to a multiple of 4 and always leaves room for the 152 fixed bytes plus one byte
    // per part. For example, 3 parts give 161, rounded to 160.
    const uint32_t stride = (2 * parts + 155) & ~3u;
    // The set's name opens the pool, so part offsets start after it. For example, the name "a"
    // puts the first part at 2.
    std::string strings = set.name + '\0';
    std::string out;
    append(out, uint16_t(512));
    append(out, uint16_t(0));
    append(out, static_cast<uint16_t>(parts));
    append(out, static_cast<uint16_t>(set.cells.size()));
    append(out, uint32_t(0));
    for (const std::string& part : set.parts) {
        // The offset counts from the start of the pool, not from the start of the file.
        append(out, static_cast<uint32_t>(strings.size()));
        strings += part + '\0';
    }
    for (const elPvsCell& cell : set.cells) {
        if (cell.visible.size() != parts) {
            error = "a cell needs one visible byte per part";
            return {};
        }
        // Bytes 0 to 35 of each record stay zero.
        std::string record(stride, '\0');
        std::memcpy(&record[36], cell.centre, 12);
        std::memcpy(&record[48], cell.planes, 96);
        std::memcpy(&record[152], cell.visible.data(), parts);
        out += record;
    }
    return out + strings;
}
