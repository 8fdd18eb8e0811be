#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/tempFolder.h"
#include "tools/elDataBuilder.h"
#include "tools/elPackWriter.h"

namespace {

std::vector<std::string> packedNames(const std::string& folder) {
    std::vector<elZipRecord> records;
    std::string error;
    EXPECT_TRUE(elReadZipRecords(folder + "/vfs.zip", records, error)) << error;
    std::vector<std::string> names;
    for (const elZipRecord& record : records) names.push_back(record.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(elDataBuilderSteps, PacksStringTablesAndChecksScripts) {
    TempFolder data;
    TempFolder output;
    writeFile(data.file("scripts/levels/one/level.luac"), "suns = 2");
    writeFile(data.file("strings/menu/us.txt"), "Start = Start\n");
    writeFile(data.file("strings/menu/fr.txt"), "Start = Commencer\n");
    std::string error;
    ASSERT_TRUE(elBuildDemoData(data.path(), output.path(), error)) << error;
    const std::vector<std::string> expected = {"scripts/levels/one/level.luac",
                                               "strings/menu/fr.str", "strings/menu/us.str",
                                               "strings/tokens.dat"};
    EXPECT_EQ(packedNames(output.path()), expected);

    writeFile(data.file("strings/menu/fr.txt"), "Begin = Commencer\n");
    EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error));
    EXPECT_NE(error.find("strings: menu/"), std::string::npos) << error;

    writeFile(data.file("scripts/broken.luac"), "x = = 1");
    EXPECT_FALSE(elBuildDemoData(data.path(), output.path(), error));
    EXPECT_NE(error.find("scripts: "), std::string::npos) << error;
    EXPECT_NE(error.find("broken.luac:1:"), std::string::npos) << error;
}

}  // namespace
