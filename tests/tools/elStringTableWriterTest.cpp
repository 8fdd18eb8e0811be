/*
 * Checks the string table writer from source text to files elStringTable can load. addSource
 * parses key = text lines for a group and language. check validates all groups and languages
 * together. build returns the contents of tokens.dat and one group/language.str per text set.
 * Errors collect in errors() instead of stopping at the first, and build gives nothing once there
 * are any. buildFolder does the same for a folder of group/language.txt files, ordered by
 * groups.txt.
 */
#include "tools/elStringTableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/elStringTable.h"
#include "tests/support/tempFolder.h"

namespace {

// True when any collected error contains the fragment, so tests depend on neither order nor full
// wording.
bool mentions(const std::vector<std::string>& errors, const std::string& fragment) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string& e) { return e.find(fragment) != std::string::npos; });
}

TEST(elStringTableWriterTest, ReadsSourcesWithCommentsAndEscapes) {
    elStringTableWriter writer;
    // Spaces around = are trimmed and only the first = splits, so Accent keeps " = summer" in its
    // text. \s becomes the space after the escaped backslash, and CR LF line ends are accepted.
    ASSERT_TRUE(writer.addSource("menu", "us",
                                 "\xEF\xBB\xBF# a comment\r\n"
                                 "\n"
                                 "Title   =   Kestavo  \r\n"
                                 "Lines = one\\ntwo\\tthree\\\\\\s\n"
                                 "Accent = \xC3\xA9t\xC3\xA9 = summer\n",
                                 "us.txt"));
    EXPECT_TRUE(writer.check());
    const auto files = writer.build();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files.count("tokens.dat") && files.count("menu/us.str"));

    elStringTable table;
    const std::string& index = files.at("tokens.dat");
    ASSERT_TRUE(table.parseIndex(reinterpret_cast<const uint8_t*>(index.data()), index.size()));
    const std::string& texts = files.at("menu/us.str");
    ASSERT_TRUE(
        table.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(texts.data()), texts.size()));
    // Lookups ignore case: "title" finds Title and "LINES" finds Lines.
    EXPECT_EQ(std::u16string(table.getText("title")), u"Kestavo");
    EXPECT_EQ(std::u16string(table.getText("LINES")), u"one\ntwo\tthree\\ ");
    EXPECT_EQ(std::u16string(table.getText("Accent")), u"\u00e9t\u00e9 = summer");
}

TEST(elStringTableWriterTest, RefusesMalformedSources) {
    elStringTableWriter writer;
    EXPECT_FALSE(writer.addSource("menu", "us",
                                  "no equals sign\n"
                                  "bad key = x\n"
                                  "Escape = \\q\n"
                                  "Utf = \xC3\x28\n"
                                  "Twice = a\n"
                                  "Twice = b\n",
                                  "us.txt"));
    const std::vector<std::string> expected = {
        "us.txt:1: expected", "us.txt:2: invalid key", "us.txt:3: unknown escape",
        "us.txt:4: the text of Utf is not valid UTF-8", "us.txt:6: key Twice appears twice"};
    EXPECT_FALSE(writer.check());
    for (const std::string& fragment : expected) {
        EXPECT_TRUE(mentions(writer.errors(), fragment)) << fragment;
    }
    EXPECT_TRUE(writer.build().empty());
}

TEST(elStringTableWriterTest, ChecksThatLanguagesAgree) {
    elStringTableWriter writer;
    // Placeholders are compared per key across languages. us Score has d then s while fr has s
    // then d, so it is refused. Percent passes because %% is no placeholder and %5.1f and %.2f
    // both count as f.
    writer.addText("menu", "us", "Score", u"Score %d of %s");
    writer.addText("menu", "fr", "Score", u"%s: %d");
    writer.addText("menu", "us", "OnlyEnglish", u"x");
    writer.addText("menu", "us", "Percent", u"100%% sure, %5.1f");
    writer.addText("menu", "fr", "Percent", u"%.2f, 100%%");
    writer.addText("menu", "xx", "Score", u"%d %s");
    // hud has only us while menu also has fr and xx, and keys clash across groups regardless of
    // case.
    writer.addText("hud", "us", "score", u"clash");
    writer.addText("hud", "us", "Fine", u"fine");
    EXPECT_FALSE(writer.check());
    const std::vector<std::string>& errors = writer.errors();
    EXPECT_TRUE(mentions(errors, "Score has placeholders"));
    EXPECT_FALSE(mentions(errors, "Percent has placeholders"));
    EXPECT_TRUE(mentions(errors, "menu/fr: key OnlyEnglish is missing"));
    EXPECT_TRUE(mentions(errors, "unknown language \"xx\""));
    EXPECT_TRUE(mentions(errors, "hud: its languages differ"));
    EXPECT_TRUE(mentions(errors, "hud/score is the same key as menu/Score"));
    // %% is skipped, %ls gives s, %-3d gives d, %.2f gives f, and the lone % at the end gives ?.
    EXPECT_EQ(elStringTableWriter::placeholders(u"%%%ls %-3d %.2f %"), "sdf?");
}

TEST(elStringTableWriterTest, BuildsAFolderInTheGroupsOrder) {
    TempFolder source;
    TempFolder output;
    writeFile(source.file("hud/us.txt"), "Fuel = Fuel\n");
    writeFile(source.file("menu/us.txt"), "Start = Start\n");
    std::vector<std::string> errors;
    EXPECT_FALSE(elStringTableWriter::buildFolder(source.path(), output.path(), errors));
    EXPECT_TRUE(mentions(errors, "groups.txt"));

    writeFile(source.file("groups.txt"), "menu\nhud\n");
    errors.clear();
    ASSERT_TRUE(elStringTableWriter::buildFolder(source.path(), output.path(), errors))
        << errors.front();
    const std::string index = readFile(output.file("tokens.dat"));
    elStringTable table;
    ASSERT_TRUE(table.parseIndex(reinterpret_cast<const uint8_t*>(index.data()), index.size()));
    // groups.txt puts menu first, making it group 0. Only its texts are loaded, so a hud key
    // yields "(ERROR)".
    EXPECT_EQ(table.groupCount(), 2u);
    const std::string menu = readFile(output.file("menu/us.str"));
    ASSERT_TRUE(table.loadGroupTexts(0, reinterpret_cast<const uint8_t*>(menu.data()), menu.size()));
    EXPECT_EQ(std::u16string(table.getText("Start")), u"Start");
    EXPECT_EQ(std::u16string(table.getText("Fuel")), u"(ERROR)");
}

}  // namespace
