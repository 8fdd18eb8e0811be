/*
 * Tests the model viewer on a stopped renderer with in-memory recipes: a sphere model and a
 * smaller sphere that spins as the animation. open builds the viewer from a command line and
 * throws away what it printed at start. frame plugs in a pad with the given buttons, updates
 * input, runs one 1/60-second viewer frame and returns the lines printed. The tests cover
 * command-line parsing, the default scene and where its camera sits, the link's camera command,
 * button toggles, the bone-name overlay and a model that fails to load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/wsColour.h"
#include "engine/graphics/wsRenderer.h"
#include "engine/tools/elModelViewer.h"
#include "tests/engine/input/inputFixture.h"
#include "tests/engine/tools/capturedSceneLink.h"
#include "tests/engine/tools/modelViewerFixture.h"

namespace {

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The viewer on a device whose renderer has stopped (its commands return at once), with the
// demo sphere and a turning animation in memory and the real input devices.
class ModelViewer : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        purgeResourceCaches();
        // The frame events must exist before stop, and stopping makes the renderer's commands
        // return at once.
        ASSERT_TRUE(renderer.createFrameEvents());
        renderer.stop();
        addRecipe(files, "sphere/sphere", "shape sphere radius 1 segments 8 rings 4\nmaterial m\n");
        addRecipe(files, "test/soldier/run",
                  "shape sphere radius 0.5 segments 8 rings 4\nmaterial m\nspin y 2\n");
    }
    void TearDown() override {
        viewer.reset();
        purgeResourceCaches();
        InputTest::TearDown();
    }
    void open(const char* commandLine) {
        viewer = std::make_unique<elModelViewer>(commandLine);
        // Throws away the start-up prints so that frame() returns only one frame's lines.
        device.take();
    }
    // One input update and one viewer frame; what it printed.
    std::vector<std::string> frame(uint16_t buttons = 0) {
        // Calling frame() with no buttons releases them, so the next call counts as a new press.
        pads.plug(0, padWith(buttons));
        update();
        viewer->update(1, 1.0f / 60.0f);
        return device.take();
    }
    elSkeletalBlendLayer& layer() { return *viewer->getModelVisual()->getSkeletal()->layers[0]; }

    wsRenderer renderer;
    MemoryFileManager files;
    PrintingDevice device;
    CapturedSceneLink link;
    std::unique_ptr<elModelViewer> viewer;
};

}  // namespace

// A path below a graphics folder names the model without its extension. ".anim.bdae" names only
// the animation, a model without one sets both, and a later path of the same kind replaces an
// earlier one. A path that climbs above the graphics folder is ignored. A path with no extension
// takes the rest of the line, "-nosound" included.
TEST(ModelViewerCommandLine, PathsBelowTheGraphicsFolderNameTheModelAndTheAnimation) {
    struct Case {
        const char* line;
        const char* model;
        const char* animation;
    };
    const Case cases[] = {
        {"", "", ""},
        {"-modelviewer", "", ""},
        {"kestavo /graphics/a/b.bdae", "a/b", "a/b"},
        {"/graphics/m.bdae /graphics/w.anim.bdae", "m", "w"},
        {"/data/graphics/test/soldier/run.anim.bdae", "test/soldier/run", "test/soldier/run"},
        {"/graphics/ships/probe.bdae -nosound", "ships/probe", "ships/probe"},
        {"/graphics/name -nosound", "name -nosound", "name -nosound"},
        {"/graphics/a.bdae /graphics/b.bdae", "b", "b"},  // a later one of a kind replaces
        {"/graphics/../../etc/passwd.bdae", "", ""},      // never above the graphics folder
        {"/graphics/a/b.bdae /graphics/../x.anim.bdae", "a/b", "a/b"},
    };
    for (const Case& c : cases) {
        std::string model, animation;
        elModelViewer::parseCommandLine(c.line, model, animation);
        EXPECT_EQ(model, c.model) << c.line;
        EXPECT_EQ(animation, c.animation) << c.line;
    }
    std::string line = "c:\\game\\graphics\\ships\\probe.bdae";
    elModelViewer::convertBackslashes(line);
    EXPECT_EQ(line, "c:/game/graphics/ships/probe.bdae");

    // A path argument requests the viewer just as "-modelviewer" does. "-model" does not, and a
    // null line is not a request.
    EXPECT_TRUE(elModelViewer::isRequested("kestavo -modelviewer"));
    EXPECT_TRUE(elModelViewer::isRequested("kestavo c:/x.bdae"));
    EXPECT_FALSE(elModelViewer::isRequested("kestavo -model -nosound"));
    EXPECT_FALSE(elModelViewer::isRequested(nullptr));
}

TEST_F(ModelViewer, TheDefaultSceneIsTheSphereTurningWithTheCameraOnItsBounds) {
    open("kestavo -modelviewer");
    EXPECT_EQ(elModelViewer::get(), viewer.get());
    EXPECT_EQ(device.getClearColour(), packColourARGB(elVec4(0.1f, 0.2f, 0.3f, 1.0f)));
    elViewport& view = *viewer->getView();
    EXPECT_STREQ(view.getName().getString(), "mainview");
    ASSERT_EQ(view.visuals.size(), 1u) << "the sky is made but not shown";
    elVisual3d& model = *viewer->getModelVisual();
    EXPECT_EQ(view.visuals[0].get(), &model);
    EXPECT_STREQ(model.model.getString(), "sphere/sphere");
    EXPECT_NE(model.nodeHook, nullptr);
    EXPECT_STREQ(layer().animation.getString(), "test/soldier/run");
    EXPECT_TRUE(layer().enabled && layer().looping && layer().playing);
    EXPECT_EQ(layer().weight, 1.0f);

    // From focus + (r, r, r) towards the focus, the far plane at least 1000.
    const elCamera& camera = *view.camera;
    EXPECT_EQ(camera.fov, 60.0f);
    EXPECT_EQ(camera.farDistance, 1000.0f);
    const elVec3& eye = camera.transform.rows[3];
    EXPECT_GT(eye.x, 1.0f);
    EXPECT_FLOAT_EQ(eye.x, eye.y);
    EXPECT_FLOAT_EQ(eye.y, eye.z);
    EXPECT_NEAR(camera.transform.rows[2].x, -0.57735f, 1e-4f);
    EXPECT_NEAR(camera.transform.rows[1].y, 0.8165f, 1e-4f) << "upright";
    EXPECT_EQ(viewer->getFlyCam().transform.rows[3].x, eye.x);
    // The fly camera is the link's newest listener, so the tool's camera commands reach it.
    EXPECT_EQ(link.listeners().back(), &viewer->getFlyCam());

    const std::vector<std::string> lines = frame();
    for (const char* line :
         {"2,2,10:Model Viewer", "2,4,13:Model : sphere/sphere", "2,7,14:Frames: 0000 / 0000",
          "2,8,14:Bones : 0000", "2,13,13:Press AUX1(X) to show bone names",
          "2,14,13:Press AUX2(Y) to show bones", "2,15,13:Press START(Enter) to show render stats"})
        EXPECT_TRUE(contains(lines, line)) << line;
    EXPECT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].substr(0, 14), "2,9,10:Cam Pos") << "the camera's lines come first";
}

// camPos gives a position and then a direction, and the overlay prints both with two decimals.
TEST_F(ModelViewer, TheToolMovesTheCameraThroughTheFlyCamera) {
    open("");
    link.handleLine("camPos 0 5 -10 0 0 1");
    const std::vector<std::string> lines = frame();
    EXPECT_EQ(viewer->getView()->camera->transform.rows[3].z, -10.0f);
    EXPECT_EQ(lines[0], "2,9,10:Cam Pos: 0.00 5.00 -10.00");
    EXPECT_EQ(lines[1], "2,10,10:Cam Dir: 0.00 0.00 1.00");
}

// A and X pressed together: only A takes effect, so playback stops and bone names stay hidden. B
// steps one frame, so time becomes 1. While stats are shown the debug flags are set every frame,
// and they are cleared when stats are hidden.
TEST_F(ModelViewer, PressesToggleOneThingAFrameInTheirOrder) {
    open(nullptr);
    frame(pfPadButton::a | pfPadButton::x);
    EXPECT_FALSE(layer().playing) << "A comes first";
    EXPECT_FALSE(viewer->isShowingBoneNames());
    frame();
    frame(pfPadButton::b);
    EXPECT_EQ(layer().time, 1.0f) << "one frame on";
    frame();
    frame(pfPadButton::y);
    EXPECT_TRUE(viewer->isShowingBones());
    frame();
    frame(pfPadButton::start);
    EXPECT_TRUE(viewer->isShowingStats());
    EXPECT_EQ(device.debugFlags, 0xFFFFu);
    frame();
    EXPECT_EQ(device.debugFlags, 0xFFFFu) << "set again every frame";
    frame(pfPadButton::start);
    EXPECT_EQ(device.debugFlags, 0u);
}

// 71 bones in all: a name too long is cut to 31 characters, and a bone reported again keeps its
// place and name. Names fill columns of 69 rows starting at row 5, the second column at x 32. The
// header is printed once per name, which makes 142 lines.
TEST_F(ModelViewer, BoneNamesReplaceTheOverlayInColumnsOf69) {
    open("");
    elModelViewer::SkeletalCallback& bones = viewer->getSkeletalCallback();
    elMatrix34 at;
    for (int i = 0; i < 70; ++i) {
        const std::string name = "bone" + std::to_string(i);
        bones.recordBone(name.c_str(), name.size(), i, at);
    }
    const std::string longName(40, 'n');
    bones.recordBone(longName.c_str(), longName.size(), 70, at);
    at.translation() = elVec3(1, 2, 3);
    bones.recordBone("again", 5, 3, at);
    ASSERT_EQ(bones.bones.size(), 71u);
    EXPECT_STREQ(bones.bones[3].name, "bone3") << "a bone reported twice keeps its place";
    EXPECT_EQ(bones.bones[3].transform.rows[3].y, 2.0f) << "and takes the newest transform";
    EXPECT_EQ(std::string(bones.bones[70].name), std::string(31, 'n'));

    frame(pfPadButton::x);
    const std::vector<std::string> lines = frame();
    EXPECT_TRUE(contains(lines, "2,5,14:bone0"));
    EXPECT_TRUE(contains(lines, "2,73,14:bone68"));
    EXPECT_TRUE(contains(lines, "32,5,14:bone69")) << "the 70th name starts the second column";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2,2,10:BONE NAMES"), 71);
    EXPECT_EQ(lines.size(), 142u) << "no camera, model, frame or bone lines";

    frame(pfPadButton::x);
    const std::vector<std::string> normal = frame();
    EXPECT_TRUE(contains(normal, "2,8,14:Bones : 0071"));
}

// When the model fails to load, the camera stays at the origin with its third row on +z and a far
// distance of 3000. The bone-name hint is not shown.
TEST_F(ModelViewer, AModelThatCannotLoadIsSaidAndTheViewerKeepsRunning) {
    open("kestavo /graphics/nothing/here.bdae");
    EXPECT_STREQ(viewer->getModelVisual()->model.getString(), "nothing/here");
    const elCamera& camera = *viewer->getView()->camera;
    EXPECT_EQ(camera.farDistance, 3000.0f);
    EXPECT_EQ(camera.transform.rows[3].length(), 0.0f);
    EXPECT_EQ(camera.transform.rows[2].z, 1.0f);
    const std::vector<std::string> lines = frame();
    EXPECT_TRUE(contains(lines, "2,4,12:Model not loaded"));
    EXPECT_FALSE(contains(lines, "2,13,13:Press AUX1(X) to show bone names"));
}
