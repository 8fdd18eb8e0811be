#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/files/wsSaveDevice.h"
#include "tests/support/tempFolder.h"
#include "tests/support/titledGame.h"
#include "tests/support/watchdog.h"

namespace {

class SaveDevice : public testing::Test {
protected:
    void SetUp() override {
        useTitledGame();
        // The application-data folder does not exist yet, nor do its parents.
        setenv("XDG_DATA_HOME", temp.file("home/.local/share").c_str(), 1);
        device.buildSavePath();
    }
    std::string saved(const std::string& name) {
        return readFile(temp.file("home/.local/share/Varnel/Kestavo/" + name));
    }

    TempFolder temp;
    wsSaveDevice device;
};

}  // namespace

TEST_F(SaveDevice, BasePathNamesTheGameUnderVarnelAndIsPublished) {
    EXPECT_EQ(device.getBasePath(),
              temp.file("home/.local/share") + "\\Varnel\\Kestavo\\");
    EXPECT_EQ(elSaveDevice::getCurrent(), &device);
    device.getPCExtension()->setSaveFolder("Other");
    EXPECT_EQ(device.getBasePath(), temp.file("home/.local/share") + "\\Other\\");
}

TEST_F(SaveDevice, CreateOpenReadWriteSizeAndRemove) {
    EXPECT_FALSE(device.exists("save.bin"));
    EXPECT_FALSE(device.open("save.bin", 1));  // a first save needs create
    ASSERT_TRUE(device.create("save.bin", 10000));
    ASSERT_TRUE(device.create("sub\\graphics.dat", 16));  // folders on the way are made
    EXPECT_EQ(saved("sub/graphics.dat"), std::string(16, '\0'));
    EXPECT_TRUE(device.exists("save.bin"));
    EXPECT_FALSE(device.exists("sub"));

    EXPECT_FALSE(device.open("save.bin", 0));
    EXPECT_FALSE(device.open("save.bin", 4));
    ASSERT_TRUE(device.open("save.bin", 2));
    EXPECT_EQ(device.size(), 10000);
    const std::string image(10000, 'w');
    EXPECT_TRUE(device.write(0, image.data(), 10000));
    EXPECT_FALSE(device.write(1, image.data(), 10000));  // never grows the file
    EXPECT_FALSE(device.write(-1, image.data(), 1));
    EXPECT_TRUE(device.write(9990, "0123456789", 10));
    char back[20] = {};
    int32_t count = -1;
    EXPECT_TRUE(device.read(9985, back, 20, count));
    EXPECT_EQ(count, 15);
    EXPECT_EQ(std::string(back, 15), "wwwww0123456789");
    EXPECT_TRUE(device.close());
    EXPECT_EQ(saved("save.bin"), image.substr(0, 9990) + "0123456789");

    ASSERT_TRUE(device.open("save.bin", 1));
    EXPECT_FALSE(device.write(0, "x", 1));
    EXPECT_TRUE(device.close());
    EXPECT_EQ(device.size(), 0);
    EXPECT_FALSE(device.read(0, back, 1, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(device.remove("save.bin"));
    EXPECT_FALSE(device.exists("save.bin"));
    EXPECT_FALSE(device.remove("save.bin"));
}

TEST_F(SaveDevice, TheFileKeepsItsOldContentUntilTheCloseSucceeds) {
    ASSERT_TRUE(device.create("save.bin", 4));
    ASSERT_TRUE(device.open("save.bin", 2));
    ASSERT_TRUE(device.write(0, "new!", 4));
    // A crash at any point before the close leaves the old file whole.
    EXPECT_EQ(saved("save.bin"), std::string(4, '\0'));
    ASSERT_TRUE(device.close());
    EXPECT_EQ(saved("save.bin"), "new!");

    // A close that cannot put the new content in place reports the failure.
    ASSERT_TRUE(device.open("save.bin", 2));
    ASSERT_TRUE(device.write(0, "lost", 4));
    std::filesystem::remove_all(temp.file("home/.local/share/Varnel"));
    EXPECT_FALSE(device.close());
}

// Something that is not a regular file under a save's name (here a pipe, which would hold any
// open until a writer came) is no save: nothing waits on it, and the first save replaces it.
TEST_F(SaveDevice, APipeNamedLikeTheSaveIsNoSave) {
    Watchdog dog(60);
    ASSERT_TRUE(device.create("graphics.dat", 16));  // makes the folder
    const std::string pipe = temp.file("home/.local/share/Varnel/Kestavo/save.bin");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(device.exists("save.bin"));
    EXPECT_EQ(device.kindOf("save.bin"), elSaveDevice::Kind::other);
    for (int32_t mode : {0, 1, 2}) EXPECT_FALSE(device.open("save.bin", mode)) << mode;
    EXPECT_FALSE(device.remove("save.bin"));
    ASSERT_TRUE(device.create("save.bin", 4));
    EXPECT_TRUE(device.exists("save.bin"));
    EXPECT_EQ(device.kindOf("save.bin"), elSaveDevice::Kind::file);
    EXPECT_EQ(device.kindOf("nothing"), elSaveDevice::Kind::none);
    EXPECT_EQ(saved("save.bin"), std::string(4, '\0'));
}

TEST_F(SaveDevice, RenameMovesAFileInPlaceOfAnother) {
    ASSERT_TRUE(device.create("save.bin", 4));
    ASSERT_TRUE(device.create("save.bin.damaged", 9));
    EXPECT_TRUE(device.rename("save.bin", "save.bin.damaged"));
    EXPECT_FALSE(device.exists("save.bin"));
    EXPECT_EQ(saved("save.bin.damaged"), std::string(4, '\0'));
    // Nothing to move, or a folder in the way or in its place: nothing moves.
    EXPECT_FALSE(device.rename("save.bin", "other"));
    std::filesystem::create_directories(temp.file("home/.local/share/Varnel/Kestavo/folder"));
    EXPECT_FALSE(device.rename("save.bin.damaged", "folder"));
    EXPECT_FALSE(device.rename("folder", "moved"));
    EXPECT_EQ(device.kindOf("folder"), elSaveDevice::Kind::folder);
    EXPECT_TRUE(device.exists("save.bin.damaged"));
    EXPECT_EQ(device.getPCExtension()->getSaveFolder(),
              temp.file("home/.local/share") + "/Varnel/Kestavo/");
}

TEST_F(SaveDevice, AReadClearsTheCopyAKilledWriteLeft) {
    ASSERT_TRUE(device.create("save.bin", 4));
    const std::string pending = temp.file("home/.local/share/Varnel/Kestavo/save.bin.new");
    writeFile(pending, "torn");
    ASSERT_TRUE(device.open("save.bin", 1));
    EXPECT_TRUE(device.close());
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(saved("save.bin"), std::string(4, '\0'));
}
