/*
 * Builds the engine's packs: a zip of files plus two index files, .dat and .bin, that map
 * lower-case paths to the zip's entries. elPackWriter streams each added file into a .new zip
 * beside its target and keeps an elZipRecord per entry. finish writes the central directory,
 * builds the index from those records with elBuildPackIndex, and only then renames .dat, .bin and
 * .zip into place, so a failed build leaves an earlier pack of that number whole. elIndexZip
 * instead reads an existing zip's records with elParseZipRecords and writes only the index. open
 * must come before add, addFolder and finish.
 */
#include "tools/elPackWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/files/wsFileManager.h"
#include "tools/elSourceFiles.h"

namespace {

// Zip record signatures, and the fixed sizes of the local header, central header and end record
// that come before their variable name, extra and comment fields.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocalHeaderBytes = 30;
constexpr uint32_t kCentralHeaderBytes = 46;
constexpr uint32_t kEndRecordBytes = 22;
// Index markers: kNoNode in a 16-bit sibling or child link means none, and kNoEntry in the 14-bit
// entry field marks a folder. Entry and node numbers must stay below them.
constexpr uint16_t kNoNode = 0xFFFF;
constexpr uint16_t kNoEntry = 0x3FFF;
constexpr uint32_t kMaxNodes = 0xFFFF;  // indexes below 0xFFFF
constexpr uint32_t kMaxEntries = 0x3FFF;
// Name offsets have 18 bits: 16 in a node's first field and 2 at the top of its entry field.
constexpr uint32_t kMaxNamePool = 1u << 18;
// 1 January 1980, 00:00: packs are the same bytes whenever they are built.
constexpr uint16_t kDosDate = (1 << 5) | 1;

// Zip and index numbers are little-endian.
void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Callers must keep at + 1 (at + 3 for get32) inside the string.
uint32_t get16(const std::string& in, size_t at) {
    return static_cast<uint8_t>(in[at]) | static_cast<uint32_t>(static_cast<uint8_t>(in[at + 1])) << 8;
}

uint32_t get32(const std::string& in, size_t at) { return get16(in, at) | get16(in, at + 2) << 16; }

// Zip and index names use forward slashes and lower case: "Audio\\Music.OGG" becomes
// "audio/music.ogg".
std::string packPath(const std::string& path) {
    std::string result;
    for (char c : path) {
        c = c == '\\' ? '/' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
        result += c;
    }
    return result;
}

// Rejects empty paths, a leading or trailing '/', empty parts from "//", and "." or ".." parts.
// The loop ends once the last part sets start to size + 1.
bool validPackPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The file manager cuts longer paths, so a file packed under one could never be opened.
bool checkPackPath(const std::string& path, std::string& error) {
    if (!validPackPath(path)) {
        error = "invalid pack path: " + path;
        return false;
    }
    if (path.size() > wsFileManager::kPathLength) {
        error = "a pack path longer than the engine's " +
                std::to_string(wsFileManager::kPathLength) +
                " characters, which it could never open: " + path;
        return false;
    }
    return true;
}

// Where a pack file is written until all of the pack is whole.
std::string besideTarget(const std::string& target) { return target + ".new"; }

// errno is taken right after fwrite, before fclose can change it, and a close failure counts only
// when the write itself succeeded. A partly written file is removed, so no stale .new is left.
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
    FILE* out = fopen(path.c_str(), "wb");
    bool written = out && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int reason = errno;
    if (out && fclose(out) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        error = "cannot write " + path + ": " + strerror(reason);
        if (out) remove(path.c_str());
    }
    return written;
}

// Puts files written beside their targets in place, in order. When a move fails, the files not
// yet moved are removed.
bool putInPlace(const std::vector<std::string>& targets, std::string& error) {
    // Renames run in the order given. A failure removes the .new files from the failing one on,
    // but targets already renamed stay replaced.
    for (size_t i = 0; i < targets.size(); ++i) {
        std::error_code failure;
        std::filesystem::rename(besideTarget(targets[i]), targets[i], failure);
        if (failure) {
            error = "cannot replace " + targets[i] + ": " + failure.message();
            for (size_t j = i; j < targets.size(); ++j) remove(besideTarget(targets[j]).c_str());
            return false;
        }
    }
    return true;
}

// Writes the index files beside their targets, then puts them in place after the zip's file
// (when there is one).
bool writeIndexFiles(const std::vector<elZipRecord>& records, const std::string& folder, int number,
                     const std::string& zipTarget, std::string& error) {
    // Both index files are fully written before any rename, and if the body fails, the header's
    // .new is removed too. An empty zipTarget means the zip is already in place.
    std::string header, body;
    if (!elBuildPackIndex(records, header, body, error)) return false;
    const std::string headerTarget = folder + "/" + elPackFileName(number, "dat");
    const std::string bodyTarget = folder + "/" + elPackFileName(number, "bin");
    if (!writeWhole(besideTarget(headerTarget), header, error)) return false;
    if (!writeWhole(besideTarget(bodyTarget), body, error)) {
        remove(besideTarget(headerTarget).c_str());
        return false;
    }
    std::vector<std::string> targets{headerTarget, bodyTarget};
    if (!zipTarget.empty()) targets.push_back(zipTarget);
    return putInPlace(targets, error);
}

// Raw deflate (negative window bits, no zlib header or trailer), as zip entries hold. The output
// is sized by deflateBound so one Z_FINISH call completes; any other status is a failure.
bool deflateRaw(const std::string& in, std::string& out) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&stream, static_cast<uLong>(in.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

// children is a map, so siblings come in name order and the same paths always give the same index.
// entry is the record's position, or -1 for a folder. index is the breadth-first number and is not
// set for the root.
struct TreeNode {
    std::string name;
    std::map<std::string, std::unique_ptr<TreeNode>> children;
    int32_t entry = -1;
    uint32_t index = 0;
};

// Eight bytes per node. For example, name offset 0x2ABCD with entry 5 writes 0xABCD, the sibling,
// the child, then 5 | 2 << 14 = 0x8005.
void encodeNode(std::string& out, uint32_t nameOffset, uint16_t sibling, uint16_t child,
                uint16_t entry) {
    put16(out, nameOffset & 0xFFFF);
    put16(out, sibling);
    put16(out, child);
    put16(out, (entry & 0x3FFF) | ((nameOffset >> 16) << 14));
}

}  // namespace

// Pack 0 is "vfs.<extension>", and the others take two hex digits: 5 gives "vfs05.zip" and 10
// gives "vfs0a.zip".
std::string elPackFileName(int number, const char* extension) {
    char name[32];
    if (number == 0) {
        snprintf(name, sizeof name, "vfs.%s", extension);
    } else {
        snprintf(name, sizeof name, "vfs%02x.%s", number, extension);
    }
    return name;
}

bool elBuildPackIndex(const std::vector<elZipRecord>& records, std::string& header,
                      std::string& body, std::string& error) {
    // Record positions must fit the 14-bit entry field below kNoEntry.
    if (records.size() > kMaxEntries) {
        error = "too many files for one pack";
        return false;
    }
    TreeNode root;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string& path = records[i].name;
        if (!checkPackPath(path, error)) return false;
        TreeNode* node = &root;
        for (size_t start = 0; start < path.size();) {
            size_t end = std::min(path.find('/', start), path.size());
            std::string part = path.substr(start, end - start);
            auto& child = node->children[part];
            if (!child) {
                child = std::make_unique<TreeNode>();
                child->name = part;
            }
            node = child.get();
            // Meeting a file on the way down means either the same path again or a file where this
            // path needs a folder.
            if (node->entry >= 0) {
                error = "a path is there twice, or both a file and a folder: " + path;
                return false;
            }
            start = end + 1;
        }
        // A node with children means an earlier path used this one as a folder.
        if (!node->children.empty()) {
            error = "a path is both a file and a folder: " + path;
            return false;
        }
        node->entry = static_cast<int32_t>(i);
    }

    // Number the nodes breadth first, so each folder's children are consecutive.
    std::vector<TreeNode*> order;
    // queue ends up holding the root, then every node in breadth-first order, and is reused below
    // to link siblings. order is the same list without the root.
    std::vector<TreeNode*> queue{&root};
    for (size_t at = 0; at < queue.size(); ++at) {
        for (auto& [name, child] : queue[at]->children) {
            child->index = static_cast<uint32_t>(order.size());
            order.push_back(child.get());
            queue.push_back(child.get());
        }
    }
    // 0xFFFF is kNoNode, so node numbers stop at 0xFFFE.
    if (order.size() >= kMaxNodes) {
        error = "too many files and folders for one pack";
        return false;
    }

    std::string names(1, '\0');  // the root's empty name
    std::map<std::string, uint32_t> nameOffsets;
    // Each distinct name is stored once in the pool, so two folders with the same name share one
    // offset.
    auto nameOffset = [&](const std::string& name) {
        auto found = nameOffsets.find(name);
        if (found != nameOffsets.end()) return found->second;
        uint32_t offset = static_cast<uint32_t>(names.size());
        names += name;
        names += '\0';
        nameOffsets.emplace(name, offset);
        return offset;
    };
    // A node points only at its first child. Breadth-first numbering puts the other children right
    // after it, and sibling links walk them in name order.
    auto encode = [&](std::string& out, const TreeNode& node, uint16_t sibling) {
        uint16_t child = node.children.empty() ? kNoNode
                                               : static_cast<uint16_t>(node.children.begin()->second->index);
        uint16_t entry = node.entry >= 0 ? static_cast<uint16_t>(node.entry) : kNoEntry;
        encodeNode(out, &node == &root ? 0 : nameOffset(node.name), sibling, child, entry);
    };

    body.clear();
    // The body holds the root node, then the numbered nodes, then seven 32-bit fields per record
    // in record order, then the name pool.
    encode(body, root, kNoNode);
    std::vector<uint16_t> siblings(order.size(), kNoNode);
    for (TreeNode* folder : queue) {
        TreeNode* previous = nullptr;
        for (auto& [name, child] : folder->children) {
            if (previous) siblings[previous->index] = static_cast<uint16_t>(child->index);
            previous = child.get();
        }
    }
    for (TreeNode* node : order) encode(body, *node, siblings[node->index]);
    // Checked after encoding because the pool grows while nodes are encoded; encodeNode keeps only
    // 18 bits of each offset.
    if (names.size() > kMaxNamePool) {
        error = "the names of one pack exceed the index's name pool";
        return false;
    }
    for (const elZipRecord& record : records) {
        put32(body, record.checksum);
        put32(body, record.method);
        put32(body, record.compressedSize);
        put32(body, record.uncompressedSize);
        put32(body, record.localVariableLength);
        put32(body, record.localHeaderOffset);
        put32(body, record.centralOffset);
    }
    body += names;

    header.clear();
    // A 16-byte header: two fixed 16-bit values, then the node count (root excluded), the record
    // count and the name pool's size.
    put16(header, 0xFFEE);
    put16(header, 0x0200);
    put32(header, static_cast<uint32_t>(order.size()));
    put32(header, static_cast<uint32_t>(records.size()));
    put32(header, static_cast<uint32_t>(names.size()));
    return true;
}

bool elReadZipRecords(const std::string& zipPath, std::vector<elZipRecord>& records,
                      std::string& error) {
    // records is emptied first, so a failed read leaves it empty.
    records.clear();
    std::string zip;
    return elReadWholeFile(zipPath, zip, error) && elParseZipRecords(zip, zipPath, records, error);
}

bool elParseZipRecords(const std::string& zip, const std::string& name,
                       std::vector<elZipRecord>& records, std::string& error) {
    records.clear();
    // The end record sits within the last 22 bytes plus a comment of at most 65535 bytes, so the
    // search runs backward over that span. A file shorter than 22 bytes finds none.
    size_t end = std::string::npos;
    for (size_t back = kEndRecordBytes; back <= zip.size() && back <= 65535 + kEndRecordBytes;
         ++back) {
        if (get32(zip, zip.size() - back) == kEndSignature) {
            end = zip.size() - back;
            break;
        }
    }
    if (end == std::string::npos) {
        error = "no end record in " + name;
        return false;
    }
    // Entry count, central directory size and central directory offset, from the end record's
    // fixed fields.
    uint32_t count = get16(zip, end + 10);
    uint32_t centralSize = get32(zip, end + 12);
    uint32_t centralOffset = get32(zip, end + 16);
    if (static_cast<uint64_t>(centralOffset) + centralSize > end) {
        error = "bad central directory in " + name;
        return false;
    }
    // before counts bytes in front of the zip that its offsets leave out. For example, a directory
    // recorded at 1000, 200 bytes long, whose end record is found at 1300, gives before = 100. The
    // directory is then read from 1100, and every local offset is shifted by 100.
    uint64_t before = end - (static_cast<uint64_t>(centralOffset) + centralSize);
    uint64_t at = before + centralOffset;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kCentralHeaderBytes > end || get32(zip, at) != kCentralSignature) {
            error = "bad central record in " + name;
            return false;
        }
        uint32_t nameLength = get16(zip, at + 28);
        uint32_t extraLength = get16(zip, at + 30);
        uint32_t commentLength = get16(zip, at + 32);
        if (at + kCentralHeaderBytes + nameLength > end) {
            error = "bad central record in " + name;
            return false;
        }
        elZipRecord record;
        record.name = packPath(zip.substr(at + kCentralHeaderBytes, nameLength));
        // Flag bit 0 of the field at offset 8 marks an encrypted entry.
        record.method = get16(zip, at + 10);
        // The engine reads stored and deflated entries only, and none that is encrypted.
        if ((record.method != 0 && record.method != 8) || (get16(zip, at + 8) & 1) != 0) {
            error = "neither stored nor deflated, or encrypted: " + record.name;
            return false;
        }
        record.checksum = get32(zip, at + 16);
        record.compressedSize = get32(zip, at + 20);
        record.uncompressedSize = get32(zip, at + 24);
        record.localHeaderOffset = get32(zip, at + 42);
        // Kept relative to the directory's start, as finish writes it.
        record.centralOffset = static_cast<uint32_t>(at - before - centralOffset);
        uint64_t local = before + record.localHeaderOffset;
        if (local + kLocalHeaderBytes > zip.size() || get32(zip, local) != kLocalSignature) {
            error = "bad local header in " + name;
            return false;
        }
        // Name and extra lengths come from the local header, which may differ from the central
        // one's. The entry's data starts this many bytes after the 30-byte local header.
        record.localVariableLength = get16(zip, local + 26) + get16(zip, local + 28);
        // Folder entries and empty names are skipped but still stepped over.
        if (!record.name.empty() && record.name.back() != '/') records.push_back(record);
        at += kCentralHeaderBytes + nameLength + extraLength + commentLength;
    }
    return true;
}

bool elIndexZip(const std::string& zipPath, const std::string& folder, int number,
                std::string& error) {
    std::vector<elZipRecord> records;
    return elReadZipRecords(zipPath, records, error) &&
           writeIndexFiles(records, folder, number, "", error);
}

// An unfinished pack is abandoned, so its .new files and the folders it made are removed.
elPackWriter::~elPackWriter() {
    if (open_) abandon();
}

bool elPackWriter::put(const void* bytes, size_t count) {
    if (fwrite(bytes, 1, count, zip_) != count) return false;
    offset_ += count;
    return true;
}

// Opening again abandons any pack in progress. Nothing touches the disk until the first add or
// finish.
bool elPackWriter::open(const std::string& folder, int number, std::string& error) {
    if (open_) abandon();
    if (number < 0 || number > 10) {
        error = "pack numbers run from 0 to 10";
        return false;
    }
    folder_ = folder;
    number_ = number;
    offset_ = 0;
    records_.clear();
    open_ = true;
    return true;
}

// Runs lazily, so an opened pack that never gets a file or finish creates no folder. Missing
// folders are found by walking up to the first one that exists. They are then made from the top
// down, and each is remembered so abandon can remove it.
bool elPackWriter::startZip(std::string& error) {
    if (zip_) return true;
    namespace fs = std::filesystem;
    fs::path folder = fs::path(folder_).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    std::vector<fs::path> missing;
    std::error_code failure;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, failure) && !failure;
         at = at.parent_path()) {
        missing.push_back(at);
        // Stops at the filesystem root, whose parent is itself.
        if (at == at.parent_path()) break;
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (!fs::create_directory(*at, failure)) {
            error = "cannot make the folder " + at->string() + ": " + failure.message();
            return false;
        }
        madeFolders_.push_back(at->string());
    }
    const std::string path = besideTarget(folder_ + "/" + elPackFileName(number_, "zip"));
    zip_ = fopen(path.c_str(), "wb");
    if (!zip_) error = "cannot write " + path + ": " + strerror(errno);
    return zip_ != nullptr;
}

// Removes only the .new files and the folders this pack made, deepest first.
// std::filesystem::remove leaves any folder that still holds other files. Targets already in place
// are not touched.
void elPackWriter::abandon() {
    if (zip_) fclose(zip_);
    zip_ = nullptr;
    for (const char* extension : {"zip", "dat", "bin"}) {
        remove(besideTarget(folder_ + "/" + elPackFileName(number_, extension)).c_str());
    }
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
        std::error_code ignored;
        std::filesystem::remove(*folder, ignored);
    }
    madeFolders_.clear();
    open_ = false;
}

bool elPackWriter::add(const std::string& path, const std::string& bytes, elPackMethod method,
                       std::string& error) {
    std::string name = packPath(path);
    if (!open_) {
        error = "no pack is open";
        return false;
    }
    if (!checkPackPath(name, error)) return false;
    // Sizes and offsets are 32-bit zip fields, and offset_ is checked before this entry is
    // written.
    if (bytes.size() > 0xFFFFFFFFu || offset_ > 0xFFFFFFFFu) {
        error = "the pack is too large: " + path;
        return false;
    }
    if (!startZip(error)) return false;
    std::string deflated;
    bool deflate = method != elPackMethod::stored;
    if (deflate && !deflateRaw(bytes, deflated)) {
        error = "cannot compress " + path;
        return false;
    }
    // smallest stores the bytes as they are when deflating does not shrink them.
    if (method == elPackMethod::smallest && deflated.size() >= bytes.size()) deflate = false;
    const std::string& data = deflate ? deflated : bytes;

    elZipRecord record;
    record.name = name;
    // The checksum covers the uncompressed bytes, which zip readers check after inflating.
    record.checksum = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    record.method = deflate ? 8 : 0;
    record.compressedSize = static_cast<uint32_t>(data.size());
    record.uncompressedSize = static_cast<uint32_t>(bytes.size());
    // No extra field is written, so the local variable part is the name alone, matching what
    // elParseZipRecords derives from a zip it reads.
    record.localVariableLength = static_cast<uint32_t>(name.size());
    record.localHeaderOffset = static_cast<uint32_t>(offset_);

    std::string header;
    put32(header, kLocalSignature);
    // Version needed is 2.0 for deflate and 1.0 for stored. Flags and time are zero, and the fixed
    // date keeps builds byte-identical.
    put16(header, deflate ? 20 : 10);
    put16(header, 0);
    put16(header, record.method);
    put16(header, 0);
    put16(header, kDosDate);
    put32(header, record.checksum);
    put32(header, record.compressedSize);
    put32(header, record.uncompressedSize);
    put16(header, static_cast<uint32_t>(name.size()));
    put16(header, 0);
    header += name;
    if (!put(header.data(), header.size()) || !put(data.data(), data.size())) {
        error = "cannot write the zip";
        return false;
    }
    records_.push_back(record);
    return true;
}

bool elPackWriter::addFolder(const std::string& folder, elPackMethod method, std::string& error,
                             const std::function<bool(const std::string&)>& include) {
    elFolderListing listing;
    if (!elListFolder(folder, true, listing, error)) return false;
    std::vector<std::string> files;
    for (const std::string& relative : listing.files) {
        if (!include || include(relative)) files.push_back(relative);
    }
    // Everything that can refuse the pack is looked at before a byte of it is added.
    std::map<std::string, std::string> sources;
    // A trial index over the records already added plus the new names. It catches clashes with
    // earlier adds and the entry, node and name-pool limits before any byte is written. Sizes stay
    // zero because only names matter to the index.
    std::vector<elZipRecord> planned = records_;
    for (const std::string& relative : files) {
        const std::string name = packPath(relative);
        if (!checkPackPath(name, error)) return false;
        // Files such as "A.txt" and "a.txt" normalise to one name and are refused here.
        auto [clash, added] = sources.emplace(name, relative);
        if (!added) {
            error = clash->second + " and " + relative + " are both packed as " + name;
            return false;
        }
        if (!elCanReadFile(folder + "/" + relative, error)) return false;
        planned.push_back(elZipRecord{name});
    }
    std::string header, body;
    if (!elBuildPackIndex(planned, header, body, error)) return false;
    for (const std::string& relative : files) {
        std::string bytes;
        if (!elReadWholeFile(folder + "/" + relative, bytes, error) ||
            !add(relative, bytes, method, error))
            return false;
    }
    return true;
}

bool elPackWriter::finish(std::string& error) {
    if (!open_) {
        error = "no pack is open";
        return false;
    }
    // The end record's entry counts are 16-bit.
    if (records_.size() > 0xFFFF) {
        error = "too many files for one zip";
        abandon();
        return false;
    }
    // A pack with no files still gets a zip.
    if (!startZip(error)) {
        abandon();
        return false;
    }
    std::string central;
    for (elZipRecord& record : records_) {
        // Each central record's offset is relative to the directory's start, matching
        // elParseZipRecords.
        record.centralOffset = static_cast<uint32_t>(central.size());
        bool deflated = record.method != 0;
        put32(central, kCentralSignature);
        put16(central, 0x0300 | 20);  // made on Unix, zip 2.0
        put16(central, deflated ? 20 : 10);
        put16(central, 0);
        put16(central, record.method);
        put16(central, 0);
        put16(central, kDosDate);
        put32(central, record.checksum);
        put32(central, record.compressedSize);
        put32(central, record.uncompressedSize);
        put16(central, static_cast<uint32_t>(record.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // External attributes: Unix mode 0100644, a regular file readable by all, in the high 16
        // bits.
        put32(central, 0100644u << 16);
        put32(central, record.localHeaderOffset);
        central += record.name;
    }
    uint64_t centralStart = offset_;
    std::string end;
    put32(end, kEndSignature);
    put16(end, 0);
    put16(end, 0);
    // Disk numbers are zero, and the entries on this disk equal the total.
    put16(end, static_cast<uint32_t>(records_.size()));
    put16(end, static_cast<uint32_t>(records_.size()));
    put32(end, static_cast<uint32_t>(central.size()));
    put32(end, static_cast<uint32_t>(centralStart));
    put16(end, 0);
    if (centralStart + central.size() > 0xFFFFFFFFu) {
        error = "the pack is too large";
        abandon();
        return false;
    }
    bool written = put(central.data(), central.size()) && put(end.data(), end.size());
    // The zip is closed whatever the writes did, and a failed close fails the pack.
    written = fclose(zip_) == 0 && written;
    zip_ = nullptr;
    const std::string zipTarget = folder_ + "/" + elPackFileName(number_, "zip");
    if (!written) {
        error = "cannot write " + besideTarget(zipTarget);
    } else if (writeIndexFiles(records_, folder_, number_, zipTarget, error)) {
        // Clearing the list keeps the folders this pack made. Every failure path falls through to
        // abandon instead, which removes the .new files left and those folders.
        madeFolders_.clear();
        open_ = false;
        return true;
    }
    abandon();
    return false;
}
