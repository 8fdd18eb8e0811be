/*
 * Tests the scene link's manager through its text protocol. Each case builds a fresh LinkScene,
 * passes one command line through a CapturedSceneLink, and compares the collected replies and the
 * handled flag. TestLink writes every lifecycle call and parameter change the manager makes into a
 * log shared with its factory, so tests can check the order of start, destroy and delete calls.
 * Other tests look past the replies at parameter values, transforms, parents and the main
 * viewport's camera. One test checks that QUERY's temporary links leave no link behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/elViewport.h"
#include "engine/scene/elCamera.h"
#include "engine/tools/elLinkManager.h"
#include "tests/engine/tools/capturedSceneLink.h"

namespace {

// A link with one parameter of every type, which logs what the manager asks of it.
class TestLink : public elLink {
public:
    // Registers nine parameters, a to i, one of each elLinkParamType, so QUERY lists them in this
    // order and QUERYCOUNT answers 9. The string parameter passes its buffer size of 8, so SET
    // keeps at most seven characters and the terminator.
    TestLink(const char* name, std::vector<std::string>& log) : elLink(name), log_(log) {
        addParam(&flag, elLinkParamType::kBool, "a");
        addParam(&speed, elLinkParamType::kFloat, "b");
        addParam(&count, elLinkParamType::kInt, "c");
        addParam(&mode, elLinkParamType::kEnum, "d");
        // pair is an array, so it is passed without & and decays to a pointer to its first float.
        addParam(pair, elLinkParamType::kVec2, "e");
        addParam(&position, elLinkParamType::kVec3, "f");
        addParam(&colour, elLinkParamType::kColour, "g");
        addParam(&matrix, elLinkParamType::kMatrix, "h");
        addParam(text, elLinkParamType::kString, "i", sizeof text);
    }
    // Logging the name here shows which link was deleted. The temporary links QUERY makes log an
    // empty name ("deleted ").
    ~TestLink() override { log_.push_back("deleted " + name); }
    void onParamChanged(elLinkParam& param) override {
        log_.push_back(std::string("changed ") + param.name.getString());
    }
    void getParamInfo(std::string& out, const char* param) override {
        out = std::string("info ") + param;
    }
    void getParamGroup(std::string& out, const char* group) override {
        out = std::string("group ") + group;
    }
    void start() override { log_.push_back("start " + name); }
    void stop() override { log_.push_back("stop " + name); }
    void flush() override { log_.push_back("flush " + name); }
    void onDestroy() override { log_.push_back("destroy " + name); }

    uint8_t flag = 1;
    float speed = 0.5f;
    int32_t count = -3;
    int32_t mode = 2;
    float pair[2] = {1.0f, 2.0f};
    elVec3 position{1.0f, 2.0f, 3.0f};
    elVec4 colour{0.25f, 0.5f, 0.75f, 1.0f};
    elMatrix34 matrix;
    char text[8] = "hello";

private:
    std::vector<std::string>& log_;
};

class TestFactory : public elLinkFactory {
public:
    // The name and group are kept as pointers, not copied, so the strings must outlive the
    // factory. Here they are literals.
    TestFactory(const char* name, const char* group, std::vector<std::string>& log)
        : name_(name), group_(group), log_(log) {}
    const char* getName() override { return name_; }
    const char* getGroup() override { return group_; }
    elLink* create(const char* name) override { return new TestLink(name, log_); }

private:
    const char* name_;
    const char* group_;
    std::vector<std::string>& log_;
};

// The scene link with three factories in two groups (one spelt two ways) and the links "one"
// and "two", and the main viewport with its camera.
struct LinkScene {
    // Members are built in declaration order before this body runs, so link_, the three factories
    // and view already exist. "one" and "two" are both made by ship, so GETLINKS lists them in
    // that order.
    LinkScene() {
        manager = elSceneLink::getLinkManager();
        for (TestFactory* factory : {&ship, &sun, &rock}) manager->addFactory(factory);
        ship.create("one");
        ship.create("two");
        // Gives the main viewport a camera so that SETCAMFOV and SETCAMTRANSFORM have something to
        // move.
        view->camera = new elCamera();
    }
    // Callers pass only names of links made by the factories, which are all TestLinks.
    TestLink& link(const char* name) { return *static_cast<TestLink*>(manager->findLink(name)); }
    // The line's replies as one stream, and whether it was handled.
    std::string run(const char* line, bool& handled) {
        // take() empties what was captured, so each run returns only this line's replies.
        handled = link_.handleLine(line);
        return link_.take();
    }

    // log comes first so it is built before the factories and links that hold a reference to it,
    // and destroyed after them.
    std::vector<std::string> log;
    CapturedSceneLink link_;
    elLinkManager* manager = nullptr;
    TestFactory ship{"Ship", "Craft", log};
    TestFactory sun{"Sun", "bodies", log};
    TestFactory rock{"Rock", "Bodies", log};
    elSSP<elViewport> view{new elViewport(elInstance("main"), 0, 4, 0, 0)};
};

struct Case {
    const char* line;
    const char* replies;
    bool handled;
};

// Each case gets a new scene, so a DESTROY or RENAME in one case cannot change the next.
// SCOPED_TRACE tags any failure with its command line.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LinkScene scene;
        bool handled = false;
        EXPECT_EQ(scene.run(c.line, handled), c.replies);
        EXPECT_EQ(handled, c.handled);
    }
}

}  // namespace

// Group filtering ignores case: "BODIES" matches both Sun's "bodies" and Rock's "Bodies", and
// GETGROUPS lists that group once under its first spelling. An unknown factory in QUERYCOUNT sends
// two replies. A lowercase command or an empty line gets no reply and is not handled.
TEST(LinkManager, ListsAndLinkCommandsReplyAsTheProtocolSays) {
    runCases({
        {"GETGROUPS", "Craft bodies \r\n;", true},
        {"GETFACTORIES", "Ship Sun Rock \r\n;", true},
        {"GETFACTORIES BODIES", "Sun Rock \r\n;", true},
        {"GETFACTORIES none", "\r\n;", true},
        {"GETLINKS", "one two \r\n;", true},
        {"QUERYCOUNT Ship", "9:OK\r\n;", true},
        {"QUERYCOUNT ship", ":NOT FOUND!\r\n;:BAD TYPE!\r\n;", false},
        {"QUERYCOUNT", ":BAD TYPE!\r\n;", false},
        {"QUERY Ship",
         "BOOL a|FLOAT b|INT c|ENUM d|VEC2 e|VEC3 f|COLOUR g|MATRIX h|STRING i:OK\r\n;", true},
        {"QUERY Nope", ":NOT FOUND!\r\n;", false},
        {"QUERY", "", false},
        {"DESTROY one", "OK\r\n;", true},
        {"DESTROY nope", "Not found.\r\n;", false},
        {"DESTROY", "Not found.\r\n;", false},
        {"CREATE Ship three", "OK\r\n;", true},
        {"CREATE Ship", "Not found.\r\n;", false},
        {"CREATE Nope three", "Not found.\r\n;", false},
        {"RENAME one uno", "OK\r\n;", true},
        {"RENAME", "RENAME had bad parameters for name.\r\n;", false},
        {"RENAME one", "RENAME had bad parameters for new name.\r\n;", false},
        {"RENAME one two",
         "RENAME but link with this name already exists - Restart Game View.\r\n;", false},
        {"RENAME one one",
         "RENAME but link with this name already exists - Restart Game View.\r\n;", false},
        {"RENAME nope x", "RENAME didn't find the link to rename - Restart Game View.\r\n;", false},
        {"START_ALL", "OK\r\n;", true},
        {"STOP_ALL", "OK\r\n;", true},
        {"FLUSH_ALL", "OK\r\n;", true},
        {"SETPARENT one two", "OK\r\n;", true},
        {"SETPARENT one NULL", "OK\r\n;", true},
        {"SETPARENT one", "OK\r\n;", true},
        {"SETPARENT nope two", "NOT FOUND!\r\n;", false},
        {"SETPARENT", "", false},
        {"UNKNOWN one", "", false},
        {"getlinks", "", false},
        {"", "", false},
    });
}

// GET prints floats with six decimals. GET with an unknown or missing parameter sends nothing but
// still counts as handled, while an unknown link answers ":Not Found". SETCAMFOV rejects 0, 180
// and infinity.
TEST(LinkManager, ParameterAndTransformCommandsReplyAsTheProtocolSays) {
    runCases({
        {"GET one a", "1\r\n:OK\r\n;", true},
        {"GET one b", "0.500000\r\n:OK\r\n;", true},
        {"GET one c", "-3\r\n:OK\r\n;", true},
        {"GET one d", "2\r\n:OK\r\n;", true},
        {"GET one e", "1.000000 2.000000\r\n:OK\r\n;", true},
        {"GET one f", "1.000000 2.000000 3.000000\r\n:OK\r\n;", true},
        {"GET one g", "0.250000 0.500000 0.750000 1.000000\r\n:OK\r\n;", true},
        {"GET one h", "TODO!\r\n:OK\r\n;", true},
        {"GET one i", "hello\r\n:OK\r\n;", true},
        {"GET one zz", "", true},
        {"GET one", "", true},
        {"GET nope a", ":Not Found\r\n;", false},
        {"GET", ":Not Found\r\n;", false},
        {"SET one b 2.5", "OK\r\n;", true},
        {"SET one zz 1", "Param not found.\r\n;", true},
        {"SET one", "", true},
        {"SET nope b 1", "", false},
        {"SET", "", false},
        {"GETPARAMINFO one b", "info b:OK\r\n;", true},
        {"GETPARAMINFO one", ":ERROR\r\n;", true},
        {"GETPARAMINFO nope b", ":ERROR\r\n;", false},
        {"GETPARAMINFO", "", false},
        {"GETPARAMGROUP one looks", "group looks:OK\r\n;", true},
        {"GETPARAMGROUP one", ":ERROR\r\n;", true},
        {"GETPARAMGROUP nope looks", ":ERROR\r\n;", false},
        {"GETPARAMGROUP", "", false},
        {"SETTRANSFORM one 1 2 3 0 90 0", "OK\r\n;", true},
        {"SETTRANSFORM nope 1 2 3 0 0 0", "SETTRANFORM: Link Not Found\r\n;", false},
        {"SETTRANSFORM one 1 2 3 0 0", "SETTRANFORM: Link Not Found\r\n;", false},
        {"SETTRANSFORM one 1 nan 3 0 0 0", "SETTRANFORM: Link Not Found\r\n;", false},
        {"SETTRANSFORM", "", false},
        {"SETCAMFOV 45", "OK\r\n;", true},
        {"SETCAMFOV", "SETCAMFOV: Bad Data\r\n;", false},
        {"SETCAMFOV 0", "SETCAMFOV: Bad Data\r\n;", false},
        {"SETCAMFOV 180", "SETCAMFOV: Bad Data\r\n;", false},
        {"SETCAMFOV inf", "SETCAMFOV: Bad Data\r\n;", false},
        {"SETCAMTRANSFORM 1 2 3 0 0 0", "OK\r\n;", true},
        {"SETCAMTRANSFORM 1 2", "SETCAMTRANFORM: Bad Data\r\n;", false},
        {"SETCAMTRANSFORM 1 2 3 0 0", "", false},
        {"SETCAMTRANSFORM 1 2 3 0 0 1e40", "", false},
    });
}

// QUERY makes a link from the factory, reads it and destroys it. The log therefore shows a
// "destroy " and "deleted " pair with an empty name for each query, and GETLINKS is unchanged.
TEST(LinkManager, QueriesUseATemporaryLinkThatLeavesNoTrace) {
    LinkScene scene;
    bool handled = false;
    scene.run("QUERY Ship", handled);
    EXPECT_EQ(scene.link_.sends.size(), 0u);
    // handleLine without take() leaves this query's sends in place, so they can be counted: nine
    // parameters and one closing send.
    scene.link_.handleLine("QUERY Sun");
    ASSERT_EQ(scene.link_.sends.size(), 10u) << "one send a parameter, then the end";
    EXPECT_EQ(scene.link_.sends[0], "BOOL a|");
    EXPECT_EQ(scene.link_.sends[8], "STRING i");
    scene.link_.take();
    EXPECT_EQ(scene.run("QUERYCOUNT Rock", handled), "9:OK\r\n;");
    EXPECT_EQ(scene.run("GETLINKS", handled), "one two \r\n;");
    EXPECT_EQ(scene.log, (std::vector<std::string>{"destroy ", "deleted ", "destroy ", "deleted ",
                                                   "destroy ", "deleted "}));
}

// Each SET calls onParamChanged once, so nine lines leave nine log entries. "5, 6, 7" works
// because each value has a space before it.
TEST(LinkManager, SetWritesEveryTypeAndTellsTheLink) {
    LinkScene scene;
    TestLink& one = scene.link("one");
    bool handled = false;
    for (const char* line : {"SET one a 0", "SET one b -1.25", "SET one c 12", "SET one d 7",
                             "SET one e 3 4", "SET one f 5, 6, 7", "SET one g 0 0.5 1 0.25",
                             "SET one h 1 0 0 0 1 0 0 0 1 9 8 7", "SET one i averyverylongword"})
        EXPECT_EQ(scene.run(line, handled), "OK\r\n;") << line;
    EXPECT_EQ(one.flag, 0);
    EXPECT_EQ(one.speed, -1.25f);
    EXPECT_EQ(one.count, 12);
    EXPECT_EQ(one.mode, 7);
    EXPECT_EQ(one.pair[1], 4.0f);
    EXPECT_EQ(one.position.z, 7.0f);
    EXPECT_EQ(one.colour.w, 0.25f);
    EXPECT_EQ(one.matrix.rows[3].x, 9.0f);
    EXPECT_STREQ(one.text, "averyve") << "cut to the owner's eight bytes";
    EXPECT_EQ(scene.log.size(), 9u);
    EXPECT_EQ(scene.log[0], "changed a");

    // Bad numbers leave the values as they were; the parameter is still reported.
    EXPECT_EQ(scene.run("SET one b nan", handled), "OK\r\n;");
    EXPECT_EQ(scene.run("SET one c 99999999999", handled), "OK\r\n;");
    EXPECT_EQ(one.speed, -1.25f);
    EXPECT_EQ(one.count, 12);
    EXPECT_EQ(scene.run("GET one i", handled), "averyve\r\n:OK\r\n;");
}

TEST(LinkManager, TransformsParentsAndRenames) {
    LinkScene scene;
    bool handled = false;
    // Yaw 90 turns the first row to -z and the third row to +x. The position 1 2 3 goes into row
    // 3.
    scene.run("SETTRANSFORM one 1 2 3 0 90 0", handled);
    const elMatrix34& t = scene.link("one").transform;
    EXPECT_NEAR(t.rows[0].z, -1.0f, 1e-5f);
    EXPECT_NEAR(t.rows[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.rows[2].x, 1.0f, 1e-5f);
    EXPECT_EQ(t.rows[3].x, 1.0f);
    EXPECT_EQ(t.rows[3].z, 3.0f);

    // Roll, pitch and yaw make the row-vector rotation the protocol names.
    const elMatrix34 r = elLinkManager::rotationFromDegrees(30, 40, 50);
    // The product is built as Z(50) times X(30) times Y(40), so the first argument is roll about
    // x, the second is pitch about y and the third is yaw about z.
    const elMatrix34 expected =
        elMatrix34::multiply(elMatrix34::multiply(elMatrix34::fromRotationZ(50 * 0.0174533f),
                                                  elMatrix34::fromRotationX(30 * 0.0174533f)),
                             elMatrix34::fromRotationY(40 * 0.0174533f));
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(r.rows[row].x, expected.rows[row].x, 1e-5f) << row;
        EXPECT_NEAR(r.rows[row].y, expected.rows[row].y, 1e-5f) << row;
        EXPECT_NEAR(r.rows[row].z, expected.rows[row].z, 1e-5f) << row;
    }

    scene.run("SETPARENT one two", handled);
    EXPECT_EQ(scene.link("one").parent.get(), &scene.link("two"));
    // An unknown parent name keeps the current parent and stores the name in pendingParentName.
    scene.run("SETPARENT one ghost", handled);
    EXPECT_EQ(scene.link("one").parent.get(), &scene.link("two")) << "unknown: kept";
    EXPECT_EQ(scene.link("one").pendingParentName, "ghost");
    scene.run("SETPARENT one NULL", handled);
    EXPECT_EQ(scene.link("one").parent.get(), nullptr);

    scene.run("RENAME two deux", handled);
    EXPECT_EQ(scene.run("GETLINKS", handled), "one deux \r\n;");
    // Only start and destroy calls have reached the log by this point. The earlier transform,
    // parent and rename commands logged nothing. DESTROY calls onDestroy before the link is
    // deleted, and both entries use the new name.
    scene.run("START_ALL", handled);
    scene.run("DESTROY deux", handled);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"start one", "start deux", "destroy deux",
                                                   "deleted deux"}));
}

TEST(LinkManager, TheMainCameraMovesAndWithoutAViewportItIsSaid) {
    LinkScene scene;
    bool handled = false;
    elCamera& camera = *scene.view->camera;
    scene.run("SETCAMFOV 45", handled);
    EXPECT_EQ(camera.fov, 45.0f);
    // Angles (0, 0, 0): the camera faces along -z.
    scene.run("SETCAMTRANSFORM 1 2 3 0 0 0", handled);
    EXPECT_NEAR(camera.transform.rows[2].z, -1.0f, 1e-6f);
    EXPECT_EQ(camera.transform.rows[3].y, 2.0f);
    // 90 degrees of yaw: the third row is +x, so the camera faces -x.
    scene.run("SETCAMTRANSFORM 0 0 0 0 90 0", handled);
    EXPECT_NEAR(camera.transform.rows[2].x, -1.0f, 1e-5f);

    // Once the test lets go of its viewport, both camera commands report that there is no viewport
    // and are not handled.
    scene.view.release();
    EXPECT_EQ(scene.run("SETCAMFOV 45", handled), "SETCAMFOV: No Viewport?\r\n;");
    EXPECT_EQ(scene.run("SETCAMTRANSFORM 1 2 3 0 0 0", handled),
              "SETCAMTRANFORM: No Viewport?\r\n;");
    EXPECT_FALSE(handled);
}

TEST(LinkManager, LongRepliesAreCut) {
    LinkScene scene;
    class Wordy : public elLink {
    public:
        Wordy() : elLink("wordy") {}
        void getParamInfo(std::string& out, const char*) override { out.assign(1000, 'x'); }
    };
    // A link built directly, not through a factory, can still be found by name. Its 1000-character
    // info reply is cut to 255 characters.
    elSSP<elLink> wordy(new Wordy());
    bool handled = false;
    EXPECT_EQ(scene.run("GETPARAMINFO wordy p", handled), std::string(255, 'x') + ":OK\r\n;");
}
