#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/vectorfast.h"

// One node of a pack's directory tree: a path component, its next sibling and first child
// (kNone for none), and for a file its entry index.
struct wsPackNode {
    uint32_t nameOffset = 0;  // 18 bits into the name pool
    uint16_t nextSibling = 0xFFFF;
    uint16_t firstChild = 0xFFFF;
    uint16_t entryIndex = 0x3FFF;  // 14 bits
};

// Where a packed file's bytes lie in the zip and how they are stored.
struct wsPackEntry {
    uint32_t checksum = 0;
    uint32_t method = 0;  // 0 stored, anything else raw deflate
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t localVariableLength = 0;  // file name plus extra field of the local header
    uint32_t localHeaderOffset = 0;
    uint32_t centralOffset = 0;  // from the start of the central directory
};

// A pack's directory tree, read whole from its two index files ("vfs.dat": header, "vfs.bin":
// root, nodes, entries, names). Every link and name offset is checked when it is loaded, and
// the nodes reachable from the root must form a tree, so lookups never leave the arrays.
class wsPackIndex {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint16_t kMagic = 0xFFEE;
    static constexpr uint16_t kVersion = 0x0200;
    static constexpr uint32_t kHeaderBytes = 16;
    static constexpr uint32_t kNodeBytes = 8;
    static constexpr uint32_t kEntryBytes = 28;

    // Loads from the two loose files (full engine paths). False for a missing, short or
    // malformed index; the index is then empty, and damaged (when given) is set to the path of
    // the file that is there but short or malformed, or to null when a file is missing.
    bool load(const char* headerPath, const char* bodyPath, const char** damaged = nullptr);

    // The entry of a file path (components separated by '\'), or null; a folder is not a file.
    const wsPackEntry* find(const char* path) const;
    // The position of an entry in the entry array.
    uint32_t entryNumber(const wsPackEntry* entry) const {
        return static_cast<uint32_t>(entry - entries_.get());
    }
    // Appends the names of a folder's children, first child first; nothing when the folder
    // is absent. The root is the empty path.
    void listChildren(const char* path, vectorfast<const char*>& names) const;

    uint32_t nodeCount() const { return nodeCount_; }
    uint32_t entryCount() const { return entryCount_; }

private:
    // Reads and parses the two files: null when that worked or a file is missing (the index
    // then stays empty), else the path of the file that is short or malformed.
    const char* read(const char* headerPath, const char* bodyPath);
    bool parse(const unsigned char* body);
    bool validTree() const;
    // The node of a path, or kNone (the root is reported as kRoot).
    uint32_t findNode(const char* path) const;
    const wsPackNode& node(uint32_t index) const {
        return index == kRoot ? root_ : nodes_[index];
    }
    const char* name(const wsPackNode& n) const { return names_.get() + n.nameOffset; }
    void clear();

    static constexpr uint32_t kRoot = 0x10000;

    std::unique_ptr<wsPackNode[]> nodes_;
    uint32_t nodeCount_ = 0;
    std::unique_ptr<wsPackEntry[]> entries_;
    uint32_t entryCount_ = 0;
    std::unique_ptr<char[]> names_;
    uint32_t namesSize_ = 0;
    wsPackNode root_;
};
