/*
 * Checks the shared script manager and script loading. Acquiring a name loads its file once and
 * counts its users. Releases, purgeUnused and purgeEntry decide when the loaded script and then
 * its slot go away. Loading covers text, precompiled bytes, short reads, missing files and
 * over-long names. Running covers fresh and given contexts.
 */
#include "engine/script/elScript.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "tests/support/memoryFileManager.h"

namespace {

// The script manager lives for the whole run, so every test uses names of its own.
class elScriptTest : public ::testing::Test {
protected:
    elScriptManager& scripts = elScriptManager::instance();
    // The in-memory files back every load, and opens() counts the file opens, which is how the
    // tests tell a cached script from a reload.
    MemoryFileManager files;
};

TEST_F(elScriptTest, AcquiredScriptsLoadOnceAndStayUntilPurged) {
    files.add("scripts/config/once.luac", "loaded = 1");
    const elResource name("config/once");
    elSSP<elScript> first = scripts.acquire(name);
    // A second acquire of the same name gives the same instance without opening the file again,
    // and raises the slot's use count to 2.
    elSSP<elScript> second = scripts.acquire(name);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(files.opens(), 1);
    EXPECT_EQ(scripts.findSlot(name)->useCount, 2);
    EXPECT_TRUE(first->loaded);
    EXPECT_FALSE(first->isPending());
    EXPECT_STREQ(first->name.getString(), "config/once");

    // The two manager releases match the two acquires, and the handles are dropped separately. The
    // use count ends at 0 while the instance stays loaded.
    scripts.release(name);
    scripts.release(name);
    first.release();
    second.release();
    EXPECT_EQ(scripts.findSlot(name)->useCount, 0);
    EXPECT_TRUE(scripts.findSlot(name)->instance);  // still loaded
    // This acquire reuses the cached instance, so the open count stays at 1, and its use keeps
    // purgeEntry from succeeding below.
    EXPECT_TRUE(scripts.acquire(name));
    EXPECT_EQ(files.opens(), 1);
    EXPECT_FALSE(scripts.purgeEntry(name.getId() + 1)) << "in use";
    scripts.release(name);

    // With no users left, purgeUnused unloads the instance but keeps the slot's name. The next
    // acquire therefore reopens the file, taking the count to 2.
    scripts.purgeUnused();
    EXPECT_FALSE(scripts.findSlot(name)->instance);
    EXPECT_TRUE(scripts.acquire(name));
    EXPECT_EQ(files.opens(), 2);
    scripts.release(name);
    // Once the last use is released, purgeEntry succeeds and clears the slot's name as well.
    EXPECT_TRUE(scripts.purgeEntry(name.getId() + 1));
    EXPECT_FALSE(scripts.findSlot(name)->name.isValid());
}

TEST_F(elScriptTest, InvalidNamesGiveNothing) {
    // Default and empty names give no script and touch no file. Purge indexes below zero or far
    // beyond the table are refused.
    EXPECT_FALSE(scripts.acquire(elResource()));
    EXPECT_FALSE(scripts.acquire(elResource("")));
    EXPECT_EQ(files.opens(), 0);
    EXPECT_FALSE(scripts.purgeEntry(-1));
    EXPECT_FALSE(scripts.purgeEntry(1 << 20));
}

TEST_F(elScriptTest, ReadsTextOrPrecompiledBytesFromEitherPath) {
    files.add("second/path.luac", "x = 1");  // only "%s.luac" exists
    // The precompiled chunk holds a zero byte, so its length of 7 comes from the bytes read, not
    // from a terminator.
    files.add("scripts/binary.luac", std::string("\x1bLua\x51\x00\x01", 7));
    files.add("scripts/tiny.luac", "\x1b");
    files.addShort("scripts/short.luac", "x = 1", 50);
    struct Case {
        const char* name;
        bool loaded;
        uint32_t length;
        bool terminated;
    };
    // Each case gives the expected loaded flag and length. Only the text file is also checked for
    // a zero byte just past its length.
    const Case cases[] = {{"second/path", true, 5, true},
                          {"binary", true, 7, false},
                          {"tiny", true, 1, false},
                          {"short", false, 0, false},
                          {"absent", false, 0, false}};
    for (const Case& c : cases) {
        elSSP<elScript> script = elScript::create(elResource(c.name));
        ASSERT_TRUE(script);
        EXPECT_EQ(script->loaded != 0, c.loaded) << c.name;
        EXPECT_EQ(script->length(), c.length) << c.name;
        EXPECT_FALSE(script->isPending());
        if (c.terminated) {
            EXPECT_EQ(script->buffer()[c.length], '\0') << c.name;
        }
    }
    // A name too long for the path buffer is not cut down to some other file.
    const std::string longName(300, 'a');
    files.add("scripts/" + longName.substr(0, 240) + ".luac", "x = 1");
    EXPECT_FALSE(elScript::create(elResource(longName.c_str()))->loaded);
}

TEST_F(elScriptTest, ResourcesRunInNewOrGivenContexts) {
    files.add("scripts/levels/one/level.luac", "suns = 3 function level_load() loadedOk = true end");
    files.add("scripts/broken.luac", "suns = ");
    files.add("scripts/binary2.luac", std::string("\x1bLua\x51\x00", 6));

    const elResource level("levels/one/level");
    elSSP<elScriptContext> context;
    // Given an empty handle, runResource makes the context itself and returns the chunk's success.
    EXPECT_TRUE(elScriptContext::runResource(context, level));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->getGlobal("suns").toNumber(), 3.0f);
    // The run unloads the script: its slot is gone.
    EXPECT_FALSE(scripts.findSlot(level)->instance);
    EXPECT_FALSE(scripts.findSlot(level)->name.isValid());

    // A missing script runs as an empty chunk.
    elSSP<elScriptContext> empty;
    EXPECT_FALSE(elScriptContext::runResource(empty, elResource("missing/one")))
        << "an empty chunk ran, not the script";
    ASSERT_TRUE(empty);
    // The same missing name run through executeResource in an existing context counts as a
    // success, unlike runResource.
    EXPECT_TRUE(elScriptContext::executeResource(elResource("missing/two"), empty));

    const elResource broken("broken");
    // A syntax error fails the run but leaves the script loaded with no users.
    EXPECT_FALSE(elScriptContext::executeResource(broken, context));
    EXPECT_TRUE(scripts.findSlot(broken)->instance) << "a failed run keeps the loaded script";
    EXPECT_EQ(scripts.findSlot(broken)->useCount, 0);
    EXPECT_FALSE(elScriptContext::executeResource(elResource("binary2"), context));
    // The level's slot was removed by the first run, so running it again reloads it into the given
    // context. The chunk defines level_load for prepareCall and call.
    EXPECT_TRUE(elScriptContext::executeResource(level, context));
    EXPECT_TRUE(context->prepareCall("level_load"));
    EXPECT_TRUE(context->call());
    EXPECT_TRUE(context->getGlobal("loadedOk").toBool());
    // Unloads what this test left loaded, such as the broken script, since the manager outlives
    // the test.
    scripts.purgeUnused();
}

}  // namespace
