#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"

// One open file of the engine, held through elSSP references: a file inside the data packs or a
// loose file under the data directory. Dropping the last reference closes it.
class elFile : public elSSPBase {
public:
    ~elFile() override = default;

    virtual bool isOpen() = 0;
    // Reads up to count bytes at the file's position and returns how many arrived, or -1 on
    // failure. At the end of its data a packed file returns -1 and a loose file 0.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    virtual void close() = 0;
    // The size in bytes; -1 (packed) or 0 (loose) when the file did not open.
    virtual int32_t size() = 0;
};
