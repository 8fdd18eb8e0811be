#include <gtest/gtest.h>

#include "engine/tools/elDebugMenuManager.h"
#include "tests/engine/input/inputFixture.h"

namespace {

class DebugMenuList : public InputTest {};

}  // namespace

TEST(DebugMenuListAlone, IsClosedAndEmptyFromTheStartAndMadeOnce) {
    // No input devices exist yet: the update made at construction reads none.
    elDebugMenuManager* list = elDebugMenuManager::ensure();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isClosed());
    EXPECT_EQ(list->menuCount(), 0);
    EXPECT_EQ(elDebugMenuManager::ensure(), list);
    EXPECT_FALSE(elDebugMenuManager::isToggleCombo());
    delete list;
    EXPECT_EQ(elDebugMenuManager::get(), nullptr);
}

TEST_F(DebugMenuList, ToggleComboOnPadZero) {
    using namespace pfPadButton;
    struct Case {
        uint16_t before;
        uint16_t now;
        bool combo;
    };
    const Case cases[] = {
        {dpadDown, dpadDown | start, true},           // Start pressed while down is held
        {0, dpadDown | start, true},                  // both at once
        {0, start, false},                            // Start alone
        {dpadDown | start, dpadDown | start, false},  // held, not newly pressed
        {0, rightThumb, true},                        // stick click without down
        {dpadDown, dpadDown | rightThumb, false},     // stick click with down held
    };
    for (const Case& c : cases) {
        pads.plug(0, padWith(c.before));
        update();
        pads.plug(0, padWith(c.now));
        update();
        EXPECT_EQ(elDebugMenuManager::isToggleCombo(), c.combo)
            << "before " << c.before << ", now " << c.now;
    }
}
