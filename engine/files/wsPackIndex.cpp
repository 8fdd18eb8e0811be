/*
 * Loads a pack's directory tree from a header file and a body file into a root node, a node array,
 * an entry array and a name pool, then answers path lookups on it. load clears the index and calls
 * read, which checks the header's magic, version and three counts and reads exactly the bytes
 * those counts need from the body; parse decodes the little-endian records and validTree checks
 * the links. Any failure leaves the index empty. Lookups walk from the root one '\'-separated
 * component at a time through first-child and next-sibling links.
 */
#include "engine/files/wsPackIndex.h"

#include <cstring>
#include <new>

#include "engine/files/wsRawFile.h"

namespace {

uint16_t u16At(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t u32At(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

wsPackNode nodeAt(const unsigned char* p) {
    wsPackNode node;
    uint16_t last = u16At(p + 6);
    // The top two bits of the last field extend the 16-bit name offset to 18 bits and its low 14
    // bits are the entry index: a last field of 0xC005 gives 3 for offset bits 16 and 17 and entry
    // index 5.
    node.nameOffset = u16At(p) | static_cast<uint32_t>(last >> 14) << 16;
    node.nextSibling = u16At(p + 2);
    node.firstChild = u16At(p + 4);
    node.entryIndex = last & 0x3FFF;
    return node;
}

bool readExactly(wsRawFile& file, void* buffer, int32_t count) {
    return file.read(buffer, count) == count;
}

// The length of the path component that starts at p.
size_t componentLength(const char* p) {
    size_t length = 0;
    while (p[length] && p[length] != '\\') ++length;
    return length;
}

}  // namespace

bool wsPackIndex::load(const char* headerPath, const char* bodyPath, const char** damaged) {
    clear();
    const char* fault = read(headerPath, bodyPath);
    if (damaged) *damaged = fault;
    // No fault yet no nodes means read stopped at a missing file, which fails with damaged left
    // null.
    if (fault || !nodes_) {
        clear();
        return false;
    }
    return true;
}

const char* wsPackIndex::read(const char* headerPath, const char* bodyPath) {
    wsRawFile header(false, headerPath);
    unsigned char head[kHeaderBytes];
    // A missing file returns null; load tells that from success because nodes_ is still empty.
    if (!header.isOpen()) return nullptr;
    if (!readExactly(header, head, 4)) return headerPath;
    if (u16At(head) != kMagic || u16At(head + 2) != kVersion) return headerPath;
    if (!readExactly(header, head + 4, 12)) return headerPath;
    // The counts are widened to 64 bits so the sum below cannot overflow.
    uint64_t nodes = u32At(head + 4);
    uint64_t entries = u32At(head + 8);
    uint64_t names = u32At(head + 12);

    wsRawFile body(false, bodyPath);
    if (!body.isOpen()) return nullptr;
    // The body holds the root node first, then nodes, entries and names: 3 nodes, 2 entries and 40
    // name bytes need 8 + 24 + 56 + 40 = 128 bytes. A longer body is read only that far.
    uint64_t needed = kNodeBytes + kNodeBytes * nodes + kEntryBytes * entries + names;
    if (needed > static_cast<uint64_t>(body.size())) return bodyPath;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[needed]);
    if (!bytes || !readExactly(body, bytes.get(), static_cast<int32_t>(needed))) return bodyPath;

    nodeCount_ = static_cast<uint32_t>(nodes);
    entryCount_ = static_cast<uint32_t>(entries);
    namesSize_ = static_cast<uint32_t>(names);
    return parse(bytes.get()) ? nullptr : bodyPath;
}

bool wsPackIndex::parse(const unsigned char* body) {
    // At least one element is allocated, so a zero count still leaves a non-null array for load to
    // accept.
    nodes_.reset(new (std::nothrow) wsPackNode[nodeCount_ ? nodeCount_ : 1]);
    entries_.reset(new (std::nothrow) wsPackEntry[entryCount_ ? entryCount_ : 1]);
    // Two spare zero bytes: every name offset inside the pool reads a terminated name.
    names_.reset(new (std::nothrow) char[namesSize_ + 2]());
    if (!nodes_ || !entries_ || !names_) return false;

    const unsigned char* p = body;
    root_ = nodeAt(p);
    p += kNodeBytes;
    for (uint32_t i = 0; i < nodeCount_; ++i, p += kNodeBytes) nodes_[i] = nodeAt(p);
    for (uint32_t i = 0; i < entryCount_; ++i, p += kEntryBytes) {
        wsPackEntry& entry = entries_[i];
        entry.checksum = u32At(p);
        entry.method = u32At(p + 4);
        entry.compressedSize = u32At(p + 8);
        entry.uncompressedSize = u32At(p + 12);
        entry.localVariableLength = u32At(p + 16);
        entry.localHeaderOffset = u32At(p + 20);
        entry.centralOffset = u32At(p + 24);
    }
    memcpy(names_.get(), p, namesSize_);
    return validTree();
}

bool wsPackIndex::validTree() const {
    // A node reached twice, through a cycle or a shared child, fails the check.
    vectorfast<uint8_t> seen(nodeCount_, 0);
    vectorfast<uint16_t> folders;
    if (root_.firstChild != kNone) folders.push_back(root_.firstChild);
    while (!folders.empty()) {
        uint32_t index = folders.back();
        folders.pop_back();
        while (index != kNone) {
            // Links at or beyond nodeCount_ are refused, so later lookups stay inside nodes_.
            if (index >= nodeCount_ || seen[index]) return false;
            seen[index] = 1;
            const wsPackNode& n = nodes_[index];
            // Names must start inside the pool, where the two spare zero bytes end any of them;
            // entry indexes are checked at lookup instead.
            if (n.nameOffset >= namesSize_) return false;
            if (n.firstChild != kNone) folders.push_back(n.firstChild);
            index = n.nextSibling;
        }
    }
    return true;
}

uint32_t wsPackIndex::findNode(const char* path) const {
    // kRoot lies above every 16-bit link value, so no node link can name the root.
    uint32_t current = kRoot;
    for (const char* p = path; *p;) {
        size_t length = componentLength(p);
        // Empty components from a leading or doubled '\' are skipped, so both "" and "\" find the
        // root.
        if (length > 0) {
            uint32_t child = node(current).firstChild;
            while (child != kNone) {
                const char* candidate = name(nodes_[child]);
                // The stored name must end where the component does: "tex" does not match
                // "textures".
                if (strncmp(candidate, p, length) == 0 && candidate[length] == '\0') break;
                child = nodes_[child].nextSibling;
            }
            if (child == kNone) return kNone;
            current = child;
        }
        p += length;
        if (*p == '\\') ++p;
    }
    return current;
}

const wsPackEntry* wsPackIndex::find(const char* path) const {
    if (!nodes_) return nullptr;
    uint32_t found = findNode(path);
    if (found == kNone || found == kRoot) return nullptr;
    const wsPackNode& n = nodes_[found];
    // A node with children is a folder; an entry index past the entry array finds nothing.
    if (n.firstChild != kNone || n.entryIndex >= entryCount_) return nullptr;
    return &entries_[n.entryIndex];
}

void wsPackIndex::listChildren(const char* path, vectorfast<const char*>& names) const {
    if (!nodes_) return;
    uint32_t found = findNode(path);
    if (found == kNone) return;
    for (uint32_t child = node(found).firstChild; child != kNone;
         child = nodes_[child].nextSibling) {
        names.push_back(name(nodes_[child]));
    }
}

void wsPackIndex::clear() {
    nodes_.reset();
    entries_.reset();
    names_.reset();
    nodeCount_ = entryCount_ = namesSize_ = 0;
    root_ = wsPackNode();
}
