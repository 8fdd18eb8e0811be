#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/scene/wsAnimation.h"
#include "engine/scene/wsModel.h"
#include "engine/scene/wsTextureSet.h"
#include "tests/support/memoryFileManager.h"
#include "tools/elModelRecipe.h"

// A graphics device that keeps the debug text it is asked to print, one "column,row,colour:
// text" entry a line.
class PrintingDevice : public wsGraphicsDevice {
public:
    void printAt(int32_t column, int32_t row, int32_t colour, const char* format, ...) override {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        printed.push_back(std::to_string(column) + "," + std::to_string(row) + "," +
                          std::to_string(colour) + ":" + text);
    }
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(printed);
        return lines;
    }

    std::vector<std::string> printed;
};

// Builds a model recipe into the model "graphics/<name>.bdae" and its animation beside it, as the
// demo-data builder does: a mesh without a name of its own is named after the file.
inline void addRecipe(MemoryFileManager& files, const std::string& name, const std::string& text) {
    elModelRecipe recipe;
    std::string error;
    const std::string file = name.substr(name.rfind('/') + 1);
    ASSERT_TRUE(elParseModelRecipe(text, file, recipe, error)) << error;
    const std::string model = elWriteModel(recipe.model, error);
    ASSERT_FALSE(model.empty()) << error;
    files.add("graphics/" + name + ".bdae", model);
    if (!recipe.animation.channels.empty()) {
        const std::string animation = elWriteAnimation(recipe.animation, error);
        ASSERT_FALSE(animation.empty()) << error;
        files.add("graphics/" + name + ".anim.bdae", animation);
    }
}

// Resources live in process-wide caches; each test starts and ends with them empty.
inline void purgeResourceCaches() {
    wsModelCache::instance().purge();
    wsAnimationCache::instance().purge();
    wsTextureSetCache::instance().purge();
}
