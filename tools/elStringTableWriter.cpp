/*
 * Compiles per-language text sources into the engine's string table files. addSource or addText
 * fills groups kept in insertion order, each holding texts by language code, and source errors
 * collect in sourceErrors_. build serialises only what check accepts: one "tokens.dat" index of
 * every key, hashed into 256 buckets, and one "<group>/<language>.str" file per group and
 * language, with texts in the index's record order. buildSources drives this from a folder tree,
 * and buildFolder writes the result to disk.
 */
#include "tools/elStringTableWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/core/elStringTable.h"
#include "platform/kernel/pfText.h"
#include "tools/elSourceFiles.h"

namespace {

constexpr size_t kMaxKeyLength = 200;
constexpr uint32_t kBucketCount = 256;

std::string trim(const std::string& text) {
    // Carriage returns are trimmed as well, so CRLF sources read the same as LF ones.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Undoes the source escapes; false on an unknown one.
bool unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and fails.
        if (++i == text.size()) return false;
        switch (text[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            // \s exists because unescape runs after trim: "\sOK\s" keeps both of its spaces.
            case 's': out += ' '; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

bool validKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    // Printable ASCII only, with no space and no '=', since the first '=' ends the key in a source
    // line.
    return std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7F && c != '='; });
}

// The key as the engine compares it: bit 5 of every byte cleared.
std::string engineKey(const std::string& key) {
    std::string folded = key;
    // Example: 0x61 'a' becomes 0x41 'A', so keys differing only in letter case clash. Some other
    // characters also fold together, such as '{' into '['.
    for (char& c : folded) c = static_cast<char>(static_cast<uint8_t>(c) & 0xDF);
    return folded;
}

void putWord(std::string& out, uint32_t value) {
    // Four bytes, least significant first.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isLengthModifier(char16_t c) {
    return c == u'l' || c == u'h' || c == u'L' || c == u'q' || c == u'j' || c == u'z' ||
           c == u't';
}

}  // namespace

elStringTableWriter::elStringTableWriter(uint32_t characterWidth) : characterWidth_(characterWidth) {}

// Linear search. The position in groups_ becomes the group's number in the output.
elStringTableWriter::Group* elStringTableWriter::findGroup(const std::string& name) {
    for (Group& group : groups_) {
        if (group.name == name) return &group;
    }
    return nullptr;
}

void elStringTableWriter::addGroup(const std::string& name) {
    if (findGroup(name) == nullptr) groups_.push_back(Group{name, {}});
}

void elStringTableWriter::addText(const std::string& group, const std::string& language,
                                const std::string& key, const std::u16string& text) {
    addGroup(group);
    // Replaces any text already under the key, whereas addSource reports such a duplicate.
    findGroup(group)->languages[language].texts[key] = text;
}

bool elStringTableWriter::addSource(const std::string& group, const std::string& language,
                                  const std::string& utf8Source, const std::string& sourceName) {
    addGroup(group);
    Language& target = findGroup(group)->languages[language];
    // Counting from here makes the result reflect this source alone, while errors from all sources
    // stay for check.
    const size_t errorsBefore = sourceErrors_.size();
    std::string source = utf8Source;
    // A UTF-8 byte order mark at the start is dropped.
    if (source.rfind("\xEF\xBB\xBF", 0) == 0) source.erase(0, 3);
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = sourceName + ":" + std::to_string(number) + ": ";
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        // Only the first '=' splits the line, so a text may contain '='.
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            sourceErrors_.push_back(where + "expected \"key = text\"");
            continue;
        }
        const std::string key = trim(content.substr(0, equals));
        std::string text;
        if (!validKey(key)) {
            sourceErrors_.push_back(where + "invalid key \"" + key + "\"");
        } else if (!unescape(trim(content.substr(equals + 1)), text)) {
            sourceErrors_.push_back(where + "unknown escape in the text of " + key);
        } else if (pfUtf16ToUtf8(pfUtf8ToUtf16(text)) != text) {
            sourceErrors_.push_back(where + "the text of " + key + " is not valid UTF-8");
        } else if (!target.texts.emplace(key, pfUtf8ToUtf16(text)).second) {
            sourceErrors_.push_back(where + "key " + key + " appears twice");
        }
    }
    return sourceErrors_.size() == errorsBefore;
}

std::string elStringTableWriter::placeholders(const std::u16string& text) {
    std::string letters;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && (!isLetter(text[j]) || isLengthModifier(text[j]))) ++j;
        letters += j < text.size() ? static_cast<char>(text[j]) : '?';
        i = j;
    }
    return letters;
}

bool elStringTableWriter::check() {
    // Each call starts from sourceErrors_, so calling check again does not pile up errors.
    errors_ = sourceErrors_;
    if (characterWidth_ != 1 && characterWidth_ != 2 && characterWidth_ != 4) {
        errors_.push_back("character width must be 1, 2 or 4");
    }
    if (groups_.empty()) errors_.push_back("there are no string groups");
    if (groups_.size() > elStringTable::kMaxGroups) errors_.push_back("too many string groups");

    std::set<std::string> firstLanguages;
    std::map<std::string, std::string> engineKeys;  // folded key -> group/key
    for (size_t g = 0; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        std::set<std::string> languages;
        for (const auto& [code, language] : group.languages) {
            languages.insert(code);
            bool known = false;
            for (int32_t i = 0; i < elStringTable::kLanguageCount; ++i) {
                known = known || code == elStringTable::languageCode(i);
            }
            if (!known) errors_.push_back(group.name + ": unknown language \"" + code + "\"");
        }
        if (languages.empty()) {
            errors_.push_back(group.name + ": no texts");
            continue;
        }
        // The first group's set of languages is the one every later group must match.
        if (g == 0) {
            firstLanguages = languages;
        } else if (languages != firstLanguages) {
            errors_.push_back(group.name + ": its languages differ from those of " +
                              groups_[0].name);
        }

        // Every key of any language must be in every language, with the same placeholders.
        std::map<std::string, std::pair<std::string, std::string>> keys;  // key -> language, letters
        for (const auto& [code, language] : group.languages) {
            for (const auto& [key, text] : language.texts) {
                const std::string letters = placeholders(text);
                // The first language met that holds a key sets the placeholders expected of it;
                // every later language is compared with that one.
                auto [entry, added] = keys.emplace(key, std::make_pair(code, letters));
                if (!added && entry->second.second != letters) {
                    errors_.push_back(group.name + "/" + code + ": " + key +
                                      " has placeholders \"" + letters + "\" but \"" +
                                      entry->second.second + "\" in " + entry->second.first);
                }
                // Width 1 stores only the low byte of each UTF-16 unit, so wider units are refused
                // here.
                if (characterWidth_ == 1 &&
                    std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; })) {
                    errors_.push_back(group.name + "/" + code + ": " + key +
                                      " does not fit one byte per character");
                }
            }
        }
        for (const auto& [code, language] : group.languages) {
            for (const auto& [key, first] : keys) {
                if (language.texts.count(key) == 0) {
                    errors_.push_back(group.name + "/" + code + ": key " + key + " is missing");
                }
            }
        }
        for (const auto& [key, first] : keys) {
            if (!validKey(key)) errors_.push_back(group.name + ": invalid key \"" + key + "\"");
            // engineKeys spans all groups, so folded keys must be unique across the whole table,
            // not only within one group.
            auto [entry, added] = engineKeys.emplace(engineKey(key), group.name + "/" + key);
            if (!added) {
                errors_.push_back(group.name + "/" + key + " is the same key as " + entry->second);
            }
        }
    }
    return errors_.empty();
}

std::map<std::string, std::string> elStringTableWriter::build() {
    // On failure the result is empty, and errors() holds the reasons.
    if (!check()) return {};

    // Records sorted by bucket (the key hash's low byte), then group and key.
    struct Record {
        uint32_t bucket;
        uint32_t group;
        std::string key;
        bool operator<(const Record& other) const {
            return std::tie(bucket, group, key) < std::tie(other.bucket, other.group, other.key);
        }
    };
    std::vector<Record> records;
    for (uint32_t g = 0; g < groups_.size(); ++g) {
        // Keys come from the group's first language; once check has passed, every language holds
        // the same keys.
        for (const auto& [key, text] : groups_[g].languages.begin()->second.texts) {
            records.push_back({hashStringKey(key.c_str()) & 0xFF, g, key});
        }
    }
    std::sort(records.begin(), records.end());

    std::vector<uint32_t> bucketSizes(kBucketCount, 0);
    std::string blob;
    for (const Record& record : records) {
        // Each blob entry is the group number as one byte, then the key, then a zero byte. That is
        // why its bucket grows by key length + 2; for example, key "ok" adds 4 bytes.
        blob += static_cast<char>(record.group);
        blob += record.key;
        blob += '\0';
        bucketSizes[record.bucket] += static_cast<uint32_t>(record.key.size() + 2);
    }

    std::map<std::string, std::string> files;
    std::string index;
    // The index starts with three words: zero, the character width and the group count. Per-group
    // entries follow, then 256 bucket sizes, then the blob.
    putWord(index, 0);
    putWord(index, characterWidth_);
    putWord(index, static_cast<uint32_t>(groups_.size()));
    for (uint32_t g = 0; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        uint32_t keyCount = 0;
        for (const Record& record : records) keyCount += record.group == g ? 1 : 0;
        uint64_t textUnits = 0;
        for (const auto& [code, language] : group.languages) {
            uint64_t units = 0;
            std::string file;
            putWord(file, 0);
            putWord(file, 0);
            for (const Record& record : records) {
                if (record.group != g) continue;
                const std::u16string& text = language.texts.at(record.key);
                putWord(file, static_cast<uint32_t>(text.size()));
                for (char16_t c : text) {
                    for (uint32_t b = 0; b < characterWidth_; ++b) {
                        // Each UTF-16 unit is written little-endian in characterWidth_ bytes.
                        // Width 1 keeps the low byte, and width 4 pads with two zero bytes.
                        file += static_cast<char>(b < 2 ? (c >> (8 * b)) & 0xFF : 0);
                    }
                }
                // Each text counts one more unit than its length, and textUnits keeps the largest
                // language total. Texts "Hi" and "Yes" at width 2 give (3 + 4) × 2 = 14 bytes.
                units += text.size() + 1;
            }
            textUnits = std::max(textUnits, units);
            files[group.name + "/" + code + ".str"] = std::move(file);
        }
        putWord(index, static_cast<uint32_t>(group.name.size()));
        putWord(index, keyCount);
        putWord(index, static_cast<uint32_t>(textUnits * characterWidth_));
        index += group.name;
    }
    for (uint32_t size : bucketSizes) putWord(index, size);
    // The blob follows in bucket order, since records were sorted by bucket first, which matches
    // the sizes just written.
    index += blob;
    files["tokens.dat"] = std::move(index);
    return files;
}

bool elStringTableWriter::buildSources(const std::string& sourceFolder,
                                       std::map<std::string, std::string>& files,
                                       std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    elFolderListing top;
    std::string error;
    if (!elListFolder(sourceFolder, false, top, error)) {
        errors.push_back(error);
        return false;
    }
    std::vector<std::string> groupNames = top.folders;
    std::sort(groupNames.begin(), groupNames.end());
    std::string order;
    const bool ordered =
        std::find(top.files.begin(), top.files.end(), "groups.txt") != top.files.end();
    if (ordered && !elReadWholeFile(sourceFolder + "/groups.txt", order, error)) {
        errors.push_back(error);
        return false;
    }
    if (ordered) {
        std::vector<std::string> listed;
        std::istringstream lines(order);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string name = trim(line);
            if (!name.empty() && name[0] != '#') listed.push_back(name);
        }
        std::vector<std::string> sortedListed = listed;
        std::sort(sortedListed.begin(), sortedListed.end());
        // Comparing sorted copies requires each folder to be listed exactly once: a duplicate, an
        // extra name or a missing folder makes the lists differ. The file's own order is then
        // kept.
        if (sortedListed != groupNames) {
            errors.push_back(sourceFolder + "/groups.txt: must list every group folder once");
            return false;
        }
        groupNames = listed;
    } else if (groupNames.size() > 1) {
        errors.push_back(sourceFolder + ": several groups need a groups.txt giving their order");
        return false;
    }

    elStringTableWriter writer;
    for (const std::string& group : groupNames) {
        writer.addGroup(group);
        elFolderListing sources;
        if (!elListFolder(sourceFolder + "/" + group, false, sources, error)) {
            errors.push_back(error);
            // Continuing lets one run report problems in every group, not just the first.
            continue;
        }
        for (const std::string& name : sources.files) {
            const fs::path source = fs::path(sourceFolder) / group / name;
            if (source.extension() != ".txt") continue;
            std::string text;
            if (!elReadWholeFile(source.string(), text, error)) {
                errors.push_back(error);
                continue;
            }
            // The language code is the file's stem, so "en.txt" gives "en". Errors reach the
            // caller through writer.errors() after build.
            writer.addSource(group, source.stem().string(), text, source.string());
        }
    }
    files = writer.build();
    errors.insert(errors.end(), writer.errors().begin(), writer.errors().end());
    // The run succeeds only when build produced files and no error was gathered at any stage.
    return !files.empty() && errors.empty();
}

bool elStringTableWriter::buildFolder(const std::string& sourceFolder,
                                      const std::string& outputFolder,
                                      std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    if (!buildSources(sourceFolder, files, errors)) return false;
    std::error_code failure;
    for (const auto& [relative, bytes] : files) {
        const fs::path path = fs::path(outputFolder) / relative;
        // A directory that cannot be made is not reported here; opening the file then fails, and
        // the check below reports it.
        fs::create_directories(path.parent_path(), failure);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Writing stops at the first file that fails; files written before it stay on disk.
        if (!out) {
            errors.push_back(path.string() + ": cannot be written");
            return false;
        }
    }
    return true;
}
