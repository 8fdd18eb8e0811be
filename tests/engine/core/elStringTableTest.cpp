/*
 * Tests a string table built from a key index at strings/tokens.dat and one text file per group
 * and language, such as strings/menu/fr.str, produced by the same writer the data build uses and
 * served from an in-memory file manager. loadIndex reads the index, selectLanguage picks a
 * language from the system's language code, and getText looks a key up ignoring case, giving the
 * text, " " for an unknown key, or "(ERROR)" for a known key whose text did not load. The tests
 * cover character widths, language fallbacks, missing, cut and corrupted files, oversized declared
 * file sizes, and the key hash. Load failures are checked through the lines LoadFailureLog
 * collects.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/elStringTable.h"
#include "engine/core/elSystem.h"
#include "tests/support/loadFailureLog.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elStringTableWriter.h"

namespace {

// A system that reports a chosen language code.
class LanguageSystem : public elSystem {
public:
    // Tests set code directly to choose the system language the table sees.
    int32_t getLanguage() override { return code; }
    void setLanguage(int32_t value) override { code = value; }
    const char16_t* getUserName() override { return u""; }
    const char16_t* getUserName2() override { return u""; }
    void getDate(int32_t&, int32_t&, int32_t&) override {}
    void getTime(int32_t&, int32_t&, int32_t&) override {}
    uint64_t getFileTime() override { return 0; }
    int32_t code = 0;
};

// Two groups in three languages, written by the tool the data build uses.
void addTables(MemoryFileManager& files, uint32_t width = 2) {
    // The width is the character width the writer stores in the text files; characterWidth() reads
    // it back after loadIndex.
    elStringTableWriter writer(width);
    writer.addGroup("menu");
    writer.addGroup("credits");
    for (const char* language : {"us", "fr", "br"}) {
        const std::string tag = language;
        const std::u16string wideTag(tag.begin(), tag.end());
        writer.addText("menu", language, "Start", u"Start " + wideTag);
        writer.addText("menu", language, "Quit", u"Quit " + wideTag);
        // On this platform Quit_PC overrides Quit, so looking up "Quit" gives this text, while
        // keyCount still counts six keys.
        writer.addText("menu", language, "Quit_PC", u"Exit to desktop " + wideTag);
        // The same text in every language, with characters beyond ASCII, so each character width
        // has to carry them.
        writer.addText("menu", language, "Score", u"Score: %d (\u00e9t\u00e9)");
        writer.addText("menu", language, "Blank", u"");
        writer.addText("credits", language, "Team", u"Team " + wideTag);
    }
    const auto built = writer.build();
    // A fatal assertion here returns only from addTables; the calling test goes on and fails
    // later.
    ASSERT_FALSE(built.empty()) << (writer.errors().empty() ? "" : writer.errors()[0]);
    // Every built path is stored under strings/, which is where the table looks for the index and
    // the text files.
    for (const auto& [path, bytes] : built) files.add("strings/" + path, bytes);
}

class elStringTableTest : public ::testing::Test {
protected:
    // Declared before table, so the file manager and system are built before it and destroyed
    // after it.
    MemoryFileManager files;
    LanguageSystem system;
    elStringTable table;
};

TEST_F(elStringTableTest, LooksUpKeysIgnoringCaseWithThePlatformOverride) {
    addTables(files);
    ASSERT_TRUE(table.loadIndex());
    EXPECT_EQ(table.keyCount(), 6u);
    EXPECT_EQ(table.defaultLanguage(), 1);
    EXPECT_EQ(table.availableLanguages(), 0xA77);
    // Only group 0, menu, is loaded by this; credits stays unloaded.
    table.selectLanguage();  // system code 0: "us"
    EXPECT_EQ(table.currentLanguage(), 1);

    EXPECT_EQ(std::u16string(table.getText("start")), u"Start us");
    EXPECT_EQ(std::u16string(table.getText("START")), u"Start us");
    EXPECT_EQ(table.lookup("sTaRt"), table.lookup("Start"));
    EXPECT_EQ(std::u16string(table.getText("Quit")), u"Exit to desktop us");
    EXPECT_EQ(std::u16string(table.getText("Score")), u"Score: %d (\u00e9t\u00e9)");
    EXPECT_EQ(std::u16string(table.getText("Blank")), u"");
    EXPECT_EQ(std::u16string(table.getText("")), u"");
    // The empty key has its own result, -2, apart from -1 for an unknown key, and getText gives ""
    // for it rather than " ".
    EXPECT_EQ(table.lookup(""), -2);
    EXPECT_EQ(std::u16string(table.getText("Nothing")), u" ");
    EXPECT_EQ(table.lookup("Nothing"), -1);
    // A prefix of a key, or a key with a space where it ends, is another key.
    EXPECT_EQ(table.lookup("Star"), -1);
    EXPECT_EQ(table.lookup("Start "), -1);
    // Only group 0 is loaded.
    EXPECT_EQ(std::u16string(table.getText("Team")), u"(ERROR)");
    EXPECT_EQ(table.loadedGroups(), 1u);
}

TEST_F(elStringTableTest, ReadsEveryCharacterWidth) {
    for (uint32_t width : {1u, 2u, 4u}) {
        // Each width gets its own file manager and table, so nothing carries over from the
        // previous width.
        MemoryFileManager widthFiles;
        addTables(widthFiles, width);
        elStringTable widthTable;
        ASSERT_TRUE(widthTable.loadIndex()) << width;
        EXPECT_EQ(widthTable.characterWidth(), width);
        widthTable.selectLanguage();
        EXPECT_EQ(std::u16string(widthTable.getText("Score")), u"Score: %d (\u00e9t\u00e9)")
            << width;
        EXPECT_EQ(std::u16string(widthTable.getText("Start")), u"Start us") << width;
    }
}

TEST_F(elStringTableTest, ChoosesTheSystemLanguageOrItsFallback) {
    addTables(files);
    ASSERT_TRUE(table.loadIndex());
    struct Case {
        int32_t systemCode;
        int32_t language;
    };
    // French, German, Italian, Spanish and Russian have their own; Portuguese gets "br";
    // Dutch, Japanese, Chinese, Korean, Arabic and unknown systems get "us"; 18 is "gb".
    const Case cases[] = {{1, 2},  {2, 5},  {3, 4},  {4, 6}, {11, 9}, {10, 11}, {6, 1},
                          {5, 1},  {7, 1},  {8, 1},  {9, 1}, {17, 1}, {13, 1},  {19, 1},
                          {0, 1},  {18, 0}};
    for (const Case& c : cases) {
        system.code = c.systemCode;
        EXPECT_EQ(table.chooseLanguage(), c.language) << c.systemCode;
    }

    // Code 10 gives language 11, whose menu file holds the "br" texts.
    system.code = 10;
    table.selectLanguage();
    EXPECT_EQ(std::u16string(table.getText("Start")), u"Start br");
    // The language stays once chosen.
    system.code = 1;
    table.selectLanguage();
    EXPECT_EQ(table.currentLanguage(), 11);
}

// A text file that is missing or cut short leaves its keys (all, or those after the last whole
// text) reading "(ERROR)", and is named once with why.
TEST_F(elStringTableTest, AMissingOrCutTextFileLeavesTheKeysInError) {
    addTables(files);
    elSSP<elFile> file;
    files.openFile(file, "strings/menu/fr.str", true);
    std::string french(static_cast<size_t>(file->size()), '\0');
    file->read(french.data(), static_cast<int32_t>(french.size()));
    // Replaces the French file with itself minus its last 4 bytes, and removes the English file.
    files.add("strings/menu/fr.str", french.substr(0, french.size() - 4));
    files.remove("strings/menu/us.str");
    LoadFailureLog log;
    for (int32_t systemCode : {0, 1}) {  // "us", then "fr"
        // Two fresh tables load each language, yet the log below names each failing file once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            system.code = systemCode;
            elStringTable fresh;
            ASSERT_TRUE(fresh.loadIndex());
            fresh.selectLanguage();
            if (systemCode == 0) EXPECT_EQ(std::u16string(fresh.getText("Start")), u"(ERROR)");
            // An unknown key still reads " " when the texts failed to load.
            EXPECT_EQ(std::u16string(fresh.getText("Nothing")), u" ");
        }
    }
    EXPECT_EQ(log.take(), LoadFailureLog::line("strings/menu/us.str", "missing") +
                              LoadFailureLog::line("strings/menu/fr.str",
                                                   "cut short or damaged: the keys after "
                                                   "the last whole text have none"));
}

// A missing or damaged key index leaves the table empty, and is named once with why.
TEST_F(elStringTableTest, AMissingOrDamagedIndexLeavesAnEmptyTable) {
    // No files were added, so the index is missing.
    LoadFailureLog log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(table.loadIndex());
        table.selectLanguage();
        EXPECT_EQ(table.keyCount(), 0u);
        EXPECT_EQ(std::u16string(table.getText("Start")), u" ");
    }
    EXPECT_EQ(log.take(), LoadFailureLog::line("strings/tokens.dat", "missing"));
    // A short file whose bytes are not an index is refused with a different reason from a missing
    // one.
    files.add("strings/tokens.dat", "damaged");
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_FALSE(table.loadIndex());
    EXPECT_EQ(log.take(), LoadFailureLog::line("strings/tokens.dat",
                                               "not a key index, or cut short or damaged"));
}

TEST_F(elStringTableTest, CorruptedIndexesFailCleanly) {
    addTables(files);
    // The good bytes are read from a separate manager, so the fixture's files stay as built.
    const std::string good = [&] {
        MemoryFileManager source;
        addTables(source);
        std::string bytes(static_cast<size_t>(source.fileSize("strings/tokens.dat")), '\0');
        elSSP<elFile> file;
        source.openFile(file, "strings/tokens.dat", true);
        file->read(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }();
    // Parses bytes directly, without the file manager.
    auto parse = [this](const std::string& bytes) {
        return table.parseIndex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    ASSERT_TRUE(parse(good));
    // Every truncation, and every single-byte change of the header, group records and bucket
    // sizes, must either parse to a consistent table or fail; lookups then stay in bounds.
    for (size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(parse(good.substr(0, length))) << length;
        // A failed parse leaves no partial table: the key is unknown.
        EXPECT_EQ(table.lookup("Start"), -1);
    }
    for (size_t at = 0; at < good.size(); ++at) {
        // Four masks at every byte; whether the parse succeeds is not checked, only that the
        // lookups after it stay in bounds.
        for (uint8_t flip : {0x01, 0x20, 0x80, 0xFF}) {
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] ^ flip);
            parse(bad);
            table.getText("Start");
            table.getText("Quit");
            table.getText("zz");
        }
    }
    // A good parse after all the damaged ones gives a working table again.
    EXPECT_TRUE(parse(good));
    EXPECT_GE(table.lookup("Start"), 0);
}

TEST_F(elStringTableTest, CorruptedTextFilesStopAtTheFirstBadText) {
    addTables(files);
    ASSERT_TRUE(table.loadIndex());
    std::string good(static_cast<size_t>(files.fileSize("strings/menu/fr.str")), '\0');
    {
        elSSP<elFile> file;
        files.openFile(file, "strings/menu/fr.str", true);
        file->read(good.data(), static_cast<int32_t>(good.size()));
    }
    auto load = [this](const std::string& bytes) {
        // Loads the texts of group 0 from bytes, as if read from its file.
        return table.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(bytes.data()),
                                    bytes.size());
    };
    ASSERT_TRUE(load(good));
    for (size_t length = 0; length < good.size(); ++length) {
        // Every proper prefix is refused, down to the empty one.
        EXPECT_FALSE(load(good.substr(0, length))) << length;
    }
    // A length word beyond the group's text buffer.
    std::string huge = good;
    huge[8] = '\xFF';
    huge[9] = '\xFF';
    EXPECT_FALSE(load(huge));
    for (const char* key : {"Blank", "Quit", "Score", "Start"}) {
        // The failed load clears texts loaded earlier from the good file instead of keeping them.
        EXPECT_EQ(std::u16string(table.getText(key)), u"(ERROR)") << key;
    }
}

TEST_F(elStringTableTest, DeclaredFileSizesDoNotSizeTheReads) {
    addTables(files);
    auto bytesOf = [this](const char* path) {
        std::string bytes(static_cast<size_t>(files.fileSize(path)), '\0');
        elSSP<elFile> file;
        files.openFile(file, path, true);
        file->read(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    };
    const std::string texts = bytesOf("strings/menu/us.str");
    const std::string index = bytesOf("strings/tokens.dat");
    // A text file that claims 2 GB is read no further than the group's texts can reach.
    files.addShort("strings/menu/us.str", texts, INT32_MAX);
    ASSERT_TRUE(table.loadIndex());
    table.selectLanguage();
    EXPECT_EQ(std::u16string(table.getText("Start")), u"Start us");
    EXPECT_LT(files.largestRead(), 1 << 20);
    // A key index that claims 2 GB is refused without reading.
    files.addShort("strings/tokens.dat", index, INT32_MAX);
    // Refused, and the table is left empty: Start reads " ", not its old text.
    EXPECT_FALSE(table.loadIndex());
    EXPECT_LT(files.largestRead(), 1 << 20);
    EXPECT_EQ(std::u16string(table.getText("Start")), u" ");
}

TEST_F(elStringTableTest, ASecondLanguageReplacesEveryText) {
    addTables(files);
    ASSERT_TRUE(table.loadIndex());
    table.selectLanguage();
    EXPECT_EQ(std::u16string(table.getText("Start")), u"Start us");
    // A short French file: the texts it lacks must not keep their English values.
    std::string shortFrench(static_cast<size_t>(files.fileSize("strings/menu/fr.str")), '\0');
    {
        elSSP<elFile> file;
        files.openFile(file, "strings/menu/fr.str", true);
        file->read(shortFrench.data(), static_cast<int32_t>(shortFrench.size()));
    }
    // Only the first 12 bytes are given, so the later texts are missing from the French load.
    table.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(shortFrench.data()), 12);
    // The English text loaded before must not survive.
    EXPECT_EQ(std::u16string(table.getText("Start")), u"(ERROR)");
}

TEST(hashStringKey, IgnoresCaseAndStartsFrom5381) {
    EXPECT_EQ(hashStringKey(""), 5381u);
    // The hash starts at 5381 and, per byte, multiplies by 33 and adds the byte with bit 0x20
    // cleared, which maps lower-case letters onto upper-case ones.
    EXPECT_EQ(hashStringKey("a"), 5381u * 33 + ('a' & 0xDF));
    // Only the low byte of the two hashes is compared.
    EXPECT_EQ(hashStringKey("Key_Name") & 0xFF, hashStringKey("kEY_nAME") & 0xFF);
}

}  // namespace
