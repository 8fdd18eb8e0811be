#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes the engine's string tables from readable sources: one UTF-8 text file per group and
// language, each line "key = text" ('#' starts a comment line; in a text "\n", "\t", "\s" and
// "\\" stand for a line break, a tab, a space and a backslash). The output is the key index
// "tokens.dat" and one "<group>/<language>.str" per group and language, as the engine reads them.
//
// Before writing, the sources are checked: every group has the same languages, every language of
// a group has the same keys, every key keeps the same format placeholders in every language, and
// no two keys are the same for the engine (which ignores case).
class elStringTableWriter {
public:
    // Bytes per character in the ".str" files: 1, 2 or 4 (16-bit units, zero-extended).
    explicit elStringTableWriter(uint32_t characterWidth = 2);

    // Groups are numbered in the order they are added; the game loads group 0 only.
    void addGroup(const std::string& name);
    // Adds the texts of one source file; false with messages on a malformed line.
    bool addSource(const std::string& group, const std::string& language,
                   const std::string& utf8Source, const std::string& sourceName);
    // Adds one text directly.
    void addText(const std::string& group, const std::string& language, const std::string& key,
                 const std::u16string& text);

    // The consistency check; false with a message for each problem (of the sources as well).
    bool check();
    // Relative path -> file bytes: "tokens.dat" and "<group>/<language>.str". Runs the check
    // first and gives nothing when it fails.
    std::map<std::string, std::string> build();

    const std::vector<std::string>& errors() const { return errors_; }

    // Reads every "<group>/<language>.txt" under a source folder (group order from
    // "groups.txt", one name a line, needed when there are several groups), checks the tables
    // and gives their files as build() does. False with messages when anything is wrong.
    static bool buildSources(const std::string& sourceFolder,
                             std::map<std::string, std::string>& files,
                             std::vector<std::string>& errors);
    // The same, writing the files under the output folder.
    static bool buildFolder(const std::string& sourceFolder, const std::string& outputFolder,
                            std::vector<std::string>& errors);

    // The format placeholders of a text as the engine's formatter sees them, in order: the
    // conversion letter of each ('s' for wide texts).
    static std::string placeholders(const std::u16string& text);

private:
    struct Language {
        std::map<std::string, std::u16string> texts;
    };
    struct Group {
        std::string name;
        std::map<std::string, Language> languages;
    };

    Group* findGroup(const std::string& name);

    uint32_t characterWidth_;
    std::vector<Group> groups_;
    std::vector<std::string> sourceErrors_;  // from addSource
    std::vector<std::string> errors_;        // from the last check
};
