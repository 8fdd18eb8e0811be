// Every model a demo level names is made by the data build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/support/tempFolder.h"

// A level's "Resource" names a model the game looks up lower-case; the build makes the model
// "<folder>/<name>" from the recipe graphics/<folder>/<name>.mesh.
TEST(DemoLevelModels, EveryNamedModelHasItsRecipe) {
    const std::filesystem::path data(KESTAVO_DATA_SOURCE);
    const std::regex resource(R"(Resource\s*=\s*["']([^"']*)["'])");
    std::set<std::string> named;
    int levels = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(data / "scripts")) {
        if (file.path().extension() != ".luac") continue;
        ++levels;
        const std::string text = readFile(file.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), resource), end; it != end; ++it)
            named.insert((*it)[1].str());
    }
    ASSERT_GT(levels, 0);
    ASSERT_FALSE(named.empty()) << "the demo levels name models";
    for (const std::string& model : named) {
        std::string lower = model;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_TRUE(std::filesystem::exists(data / "graphics" / (lower + ".mesh")))
            << model << " has no recipe graphics/" << lower << ".mesh";
    }
}
