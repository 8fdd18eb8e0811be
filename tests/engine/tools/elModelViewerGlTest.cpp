// The model viewer's default scene drawn through the real graphics stand-in (OpenGL through
// Mesa's software rasteriser), with the demo sphere and the default animation built from the
// demo data's own recipes. The game thread is a thread of the test; the test's own thread is the
// window thread. The frame is compared with a stored reference (see screenshotReference.h for
// the command that makes it again); with KESTAVO_SCREENSHOTS set to a folder, the frames are also
// written there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/shaders/wsShaderManager.h"
#include "engine/tools/elModelViewer.h"
#include "tests/engine/graphics/glFrame.h"
#include "tests/engine/tools/capturedSceneLink.h"
#include "tests/engine/tools/modelViewerFixture.h"
#include "tests/engine/tools/screenshotReference.h"
#include "tools/elTexturePackWriter.h"
#include "tools/elTextureRecipe.h"

namespace {

constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 320;

std::string source(const std::string& path) {
    std::ifstream in(std::string(KESTAVO_DATA_SOURCE) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ModelViewerGl : testing::Test {
    void SetUp() override {
        purgeResourceCaches();
        startGlRenderer(renderer);
        if (HasFatalFailure()) return;

        addRecipe(files, "sphere/sphere", source("graphics/sphere/sphere.mesh"));
        addRecipe(files, "test/soldier/run", source("graphics/test/soldier/run.mesh"));
        elTextureRecipe surface;
        std::string error;
        ASSERT_TRUE(
            elPaintTextureRecipe(source("graphics/sphere/textures/surface.tex"), surface, error))
            << error;
        elTexturePackWriter pack;
        pack.addPicture("surface", surface.picture, surface.mipmaps);
        files.add("graphics/sphere/textures/batchtextures.brres", pack.write());
    }
    void TearDown() override {
        viewer.reset();
        device.reset();
        purgeResourceCaches();
        renderer.shutdown();
    }

    // The game thread makes the viewer and runs frames while this thread renders them; at the
    // end the renderer has drawn the last one. before runs on the game thread before the last
    // frame.
    void run(int frames, const std::function<void()>& before = {}) {
        pfEvent ended(true, false);
        renderer.watchProducer(&ended);
        std::thread game([&] {
            if (!viewer) viewer = std::make_unique<elModelViewer>("kestavo -modelviewer");
            for (int i = 0; i < frames; ++i) {
                if (i == frames - 1 && before) before();
                viewer->update(1, 1.0f / 60.0f);
                device->present();
            }
            // Both packets drawn and given back: the last frame is on the screen.
            device->pauseAsync();
            ended.set();
        });
        while (!ended.isSet()) renderer.renderFrame();
        game.join();
        renderer.watchProducer(nullptr);
    }

    std::vector<uint32_t> readBack(const char* name) {
        return readBackFrame(renderer, kWidth, kHeight, name);
    }

    wsRenderer renderer;
    MemoryFileManager files;
    std::unique_ptr<wsGraphicsDevice> device = std::make_unique<wsGraphicsDevice>();
    CapturedSceneLink link;
    std::unique_ptr<elModelViewer> viewer;
};

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return count;
}

}  // namespace

TEST_F(ModelViewerGl, TheDefaultSceneMatchesItsReferenceAndTheSphereTurns) {
    // A fixed pose for the reference: the animation stopped at frame 40.
    run(8, [this] {
        elSkeletalBlendLayer& layer = *viewer->getModelVisual()->getSkeletal()->layers[0];
        layer.playing = 0;
        layer.time = 40.0f;
    });
    const std::vector<uint32_t> posed = readBack("modelViewerDefault");
    const std::string why = ScreenshotReference::compare(
        posed, kWidth, kHeight,
        std::string(KESTAVO_TEST_SOURCE) + "/references/modelViewerDefault.ppm",
        "modelViewerDefault");
    EXPECT_TRUE(why.empty()) << why;

    // The clear colour around the sphere, the lit sphere in the middle.
    const uint32_t corner = posed[0] & 0xFFFFFF;
    EXPECT_EQ(corner, packColourARGB(elVec4(0.1f, 0.2f, 0.3f, 1.0f)) & 0xFFFFFF);
    EXPECT_NE(posed[size_t(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFF, corner);

    // The layer alone poses the sphere: the same frame of it draws the same picture, and the
    // sphere turns as it plays on (a quarter turn in a second).
    run(2);
    EXPECT_EQ(differingPixels(posed, readBack("modelViewerAgain")), 0);
    run(2, [this] {
        elSkeletalBlendLayer& layer = *viewer->getModelVisual()->getSkeletal()->layers[0];
        layer.playing = 1;
        layer.time = 70.0f;
    });
    const std::vector<uint32_t> later = readBack("modelViewerTurned");
    EXPECT_GT(differingPixels(posed, later), int(kWidth * kHeight / 20));
    EXPECT_EQ(viewer->getSkeletalCallback().bones.size(), 1u) << "the sphere's one mesh";
}
