/*
 * Checks the Lua syntax check, first on single texts and then on a data folder. On a single text,
 * an error starts with the given name and line, and a precompiled chunk is refused. On the folder,
 * only b.lua is reported, although c.lua is also broken and notes.txt is not valid Lua either.
 */
#include "tools/elScriptSyntaxCheck.h"

#include <gtest/gtest.h>

#include "tests/support/tempFolder.h"

namespace {

TEST(elScriptSyntaxCheckTest, ReportsTheFirstBrokenScript) {
    std::string error;
    EXPECT_TRUE(elCheckScriptSyntax("level = { suns = 2 }\nfunction level_load() end", "ok", error));
    EXPECT_FALSE(elCheckScriptSyntax("x = \n\nif then", "levels/one", error));
    EXPECT_NE(error.find("levels/one:3:"), std::string::npos) << error;
    EXPECT_FALSE(elCheckScriptSyntax(std::string("\x1bLua\x51\x00", 6), "binary", error));
    EXPECT_NE(error.find("precompiled"), std::string::npos);

    TempFolder data;
    writeFile(data.file("scripts/a.luac"), "a = 1");
    writeFile(data.file("scripts/b.lua"), "b = (");
    writeFile(data.file("scripts/c.lua"), "c = )");
    writeFile(data.file("strings/notes.txt"), "not lua (");
    std::vector<std::string> errors;
    EXPECT_FALSE(elCheckScriptsUnder(data.path(), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("b.lua"), std::string::npos) << errors[0];

    // Once both scripts parse, the folder passes; the .luac file and notes.txt still add no error.
    writeFile(data.file("scripts/b.lua"), "b = 2");
    writeFile(data.file("scripts/c.lua"), "c = 3");
    errors.clear();
    EXPECT_TRUE(elCheckScriptsUnder(data.path(), errors));
}

}  // namespace
