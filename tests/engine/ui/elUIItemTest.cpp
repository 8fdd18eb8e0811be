#include <gtest/gtest.h>

#include "engine/ui/elUIItem.h"
#include "engine/ui/elUIManager.h"
#include "tests/engine/ui/uiFixture.h"

namespace {

elSSP<elUIItem> uiItem(float x, float y, float w = 0.0f, float h = 0.0f, int32_t id = -1) {
    elSSP<elUIItem> made(new elUIItem(kUIItemPlain, x, y, w, h));
    made->id = id;
    return made;
}

// A record whose states show four different columns of a texture; state 2 shows nothing.
elUIItemStateRecord buttonRecord(const char* set = "test/fonts") {
    elUIItemStateRecord record;
    record.textureSet.setName(set);
    record.texture.setName("text");
    const float rects[4][4] = {
        {0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, {0.75f, 0, 1, 1}};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 4; ++i) record.stateRects[s][i] = rects[s][i];
    return record;
}

struct ItemTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_NE(elUIManager::ensure(), nullptr);
        elUIManager::get()->setSound(true);
    }
    elSSP<elViewport> view{new elViewport(elInstance("items"), 0, 16, 0, 0)};
};

TEST_F(ItemTest, ItemsSitOnTheirParentsAnchorPointAndTurnWithTheirScaleAndRotation) {
    elSSP<elUIItem> root = uiItem(200, 100, 100, 50);
    root->setAnchor(4);
    EXPECT_EQ(root->position.x, 150.0f);
    EXPECT_EQ(root->position.y, 75.0f);

    // A child's local position measures from the parent's anchor point to its own.
    elSSP<elUIItem> child = uiItem(10, 20, 40, 10);
    child->setAnchor(8);
    root->addChild(child.get());
    EXPECT_EQ(child->getParent(), root.get());
    EXPECT_EQ(child->position.x, 200.0f + 10.0f - 40.0f);
    EXPECT_EQ(child->position.y, 100.0f + 20.0f - 10.0f);

    // The parent's scale and rotation move the child, never resize it.
    root->setScale(2.0f, 3.0f);
    EXPECT_EQ(child->position.x, 200.0f + 20.0f - 40.0f);
    EXPECT_EQ(child->position.y, 100.0f + 60.0f - 10.0f);
    EXPECT_EQ(child->size.x, 40.0f);
    root->setScale(1.0f, 1.0f);
    root->setRotationDegrees(90.0f);
    EXPECT_NEAR(child->position.x, 200.0f - 20.0f - 40.0f, 1e-3f);
    EXPECT_NEAR(child->position.y, 100.0f + 10.0f - 10.0f, 1e-3f);

    // With the grandparent flag the grandparent turns it instead.
    elSSP<elUIItem> grandchild = uiItem(5, 0);
    grandchild->flags2 |= elUIItemFlag2::grandparentTurn;
    child->addChild(grandchild.get());
    EXPECT_NEAR(grandchild->position.x, child->position.x + 40.0f, 1e-3f);
    EXPECT_NEAR(grandchild->position.y, child->position.y + 10.0f + 5.0f, 1e-3f);
}

TEST_F(ItemTest, StatesFollowTheFocusRules) {
    elSSP<elUIItem> parent = uiItem(0, 0);
    elSSP<elUIItem> a = uiItem(0, 0, 0, 0, 1);
    elSSP<elUIItem> b = uiItem(0, 0, 0, 0, 2);
    parent->addChild(a.get());
    parent->addChild(b.get());

    // Not focusable: a focus request makes it normal.
    a->flags &= ~elUIItemFlag::focusable;
    a->setState(kUIStatePressed, -1);
    a->setState(kUIStateFocused, -1);
    EXPECT_EQ(a->state, kUIStateNormal);
    a->flags |= elUIItemFlag::focusable;

    // One focused child per parent; pressing a focusable child takes the focus too.
    a->setState(kUIStateFocused, -1);
    b->setState(kUIStateFocused, -1);
    EXPECT_EQ(a->state, kUIStateNormal);
    a->setState(kUIStatePressed, -1);
    EXPECT_EQ(b->state, kUIStateNormal);

    // A disabled item ignores focus; children follow their parent except the one kept.
    b->setDisabled(true);
    b->setState(kUIStateFocused, -1);
    EXPECT_EQ(b->state, kUIStateDisabled);
    parent->setState(kUIStateDisabled, 1);
    EXPECT_EQ(a->state, kUIStatePressed);
    EXPECT_EQ(b->state, kUIStateDisabled);

    // The lowest focusable id of the tree, the starting item not counted.
    b->id = 0;
    int32_t lowest = 99999;
    parent->lowestFocusableId(lowest);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(parent->findFocused().get(), a.get());
    b->setVisible(false);
    EXPECT_FALSE(parent->findById(0)) << "invisible items are not found by id";
    EXPECT_EQ(parent->findById(1).get(), a.get());
}

TEST_F(ItemTest, SpritesAreBuiltFromStateRecordsAndFollowTheState) {
    const elUIItemStateRecord record = buttonRecord();
    const elUIItemStateRecord unnamed = buttonRecord("");
    elSSP<elUIItem> root = uiItem(0, 0);
    root->depth = 10;
    elSSP<elUIItem> button = uiItem(100, 50, 64, 32, 7);
    button->depth = 2;
    button->addSprite(&record, 4, 0);
    button->addSprite(&unnamed, 0, 0);
    root->addChild(button.get());
    root->attach(view.get());

    ASSERT_EQ(button->getSprites().size(), 2u);
    elVisual2d* sprite = button->getSprites()[0].sprite.get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(view->visuals.size(), 1u) << "a sprite without a texture set is not drawn";
    EXPECT_NE(button->getSprites()[1].sprite.get(), nullptr) << "but it is kept";
    EXPECT_EQ(sprite->drawOrder, 12);
    EXPECT_EQ(sprite->position.x, 104.0f);
    EXPECT_EQ(sprite->uvMax.x, 0.25f);

    button->setState(kUIStateFocused, -1);
    EXPECT_EQ(sprite->uvMin.x, 0.25f);
    EXPECT_TRUE(sprite->visible);
    button->setState(kUIStatePressed, -1);
    EXPECT_FALSE(sprite->visible) << "an empty rectangle hides the sprite";
    button->setState(kUIStateNormal, -1);
    EXPECT_TRUE(sprite->visible);
    EXPECT_EQ(button->getSprites()[1].sprite->uvMin.x, 0.0f) << "kept up to date";

    // Detaching drops the sprites and the focus, but not a disabled state.
    button->setState(kUIStateFocused, -1);
    root->detach();
    EXPECT_TRUE(view->visuals.empty());
    EXPECT_EQ(button->state, kUIStateNormal);
    EXPECT_FALSE(button->getSprites()[0].sprite);
    button->setDisabled(true);
    root->attach(view.get());
    root->detach();
    EXPECT_EQ(button->state, kUIStateDisabled);

    // A new anchor rebuilds the sprites of an attached item; the same anchor does nothing.
    root->attach(view.get());
    elVisual2d* before = button->getSprites()[0].sprite.get();
    button->setAnchor(0);
    EXPECT_EQ(button->getSprites()[0].sprite.get(), before);
    button->setAnchor(4);
    EXPECT_EQ(button->getSprites()[0].sprite->anchor, 4);
    EXPECT_EQ(view->visuals.size(), 1u);
    root->detach();
}

TEST_F(ItemTest, TweensSnapOnTheirTargets) {
    elSSP<elUIItem> moving = uiItem(0, 0);
    // A move with no speed never starts, even with a duration.
    moving->moveTarget = elVec2(100, 50);
    moving->moveDuration = 1.0f;
    moving->update(0.5f);
    EXPECT_EQ(moving->localPosition.x, 0.0f);
    // A timed move eases and ends exactly on its target.
    moving->moveSpeed = elVec2(1, 1);
    moving->moveElapsed = 0.0f;
    moving->update(0.5f);
    EXPECT_EQ(moving->localPosition.x, 50.0f);
    moving->update(0.6f);
    EXPECT_EQ(moving->localPosition.x, 100.0f);
    EXPECT_EQ(moving->localPosition.y, 50.0f);
    moving->update(0.1f);
    EXPECT_EQ(moving->moveSpeed.x, 0.0f) << "the speed rule ends the move the update after";

    // A scale tween stops at exactly its target on the update that passes it.
    elSSP<elUIItem> growing = uiItem(0, 0);
    growing->scaleTarget = elVec2(2, 2);
    growing->scaleSpeed = elVec2(4, 4);
    growing->scaleDelay = 0.1f;
    growing->update(0.1f);
    EXPECT_EQ(growing->scale.x, 1.0f) << "the update that ends the delay moves nothing";
    growing->update(0.2f);
    EXPECT_FLOAT_EQ(growing->scale.x, 1.8f);
    growing->update(0.2f);
    EXPECT_EQ(growing->scale.x, 2.0f);
    EXPECT_EQ(growing->scaleSpeed.x, 0.0f);

    // A colour fade's first update changes nothing, then it approaches its target.
    elSSP<elUIItem> fading = uiItem(0, 0);
    fading->fadeTargetColour = elVec4(0, 0, 0, 1);
    fading->colourFadeDuration = 1.0f;
    fading->update(0.5f);
    EXPECT_EQ(fading->colour.x, 1.0f);
    fading->update(0.5f);
    EXPECT_EQ(fading->colour.x, 0.5f);
    EXPECT_EQ(fading->colourFadeDuration, 0.0f);

    // Alpha and rotation tweens.
    elSSP<elUIItem> turning = uiItem(0, 0);
    turning->alphaTarget = 0.0f;
    turning->alphaSpeed = -2.0f;
    turning->rotationTarget = 1.0f;
    turning->rotationSpeed = 3.0f;
    turning->update(0.25f);
    EXPECT_EQ(turning->colour.w, 0.5f);
    EXPECT_EQ(turning->rotation, 0.75f);
    turning->update(0.25f);
    EXPECT_EQ(turning->colour.w, 0.0f);
    EXPECT_EQ(turning->rotation, 1.0f);
}

TEST_F(ItemTest, SoundsPlayOnlyWhileTheUISoundSwitchIsOn) {
    elSSP<elUIItem> button = uiItem(0, 0);
    button->playActivateSound();
    EXPECT_TRUE(audio.played.empty()) << "no sound named";
    button->activateSound.setName("ui/menunav/accept");
    button->focusSound.setName("ui/menunav/focus");
    button->playActivateSound();
    elUIManager::get()->setSound(false);
    button->playActivateSound();
    elUIManager::get()->setSound(true);
    button->takeFocus();
    EXPECT_EQ(audio.played, (std::vector<std::string>{"ui/menunav/accept", "ui/menunav/focus"}));
    EXPECT_EQ(button->state, kUIStateFocused);
}

TEST_F(ItemTest, GroupOperationsReachTheItemsOfTheirGroups) {
    elSSP<elUIItem> root = uiItem(0, 0);
    elSSP<elUIItem> a = uiItem(0, 0);
    elSSP<elUIItem> b = uiItem(0, 0);
    a->groupMask = 1;
    b->groupMask = 2;
    root->addChild(a.get());
    a->addChild(b.get());
    elUIItem::GroupColourOperation red(elVec4(1, 0, 0, 1));
    EXPECT_TRUE(root->applyToGroup(3, red));
    EXPECT_EQ(a->colour.y, 0.0f);
    EXPECT_EQ(b->colour.y, 0.0f);
    EXPECT_EQ(root->colour.y, 1.0f);
    elUIItem::GroupScaleOperation big(elVec2(2, 2));
    root->applyToGroup(2, big);
    EXPECT_EQ(b->scale.x, 2.0f);
    EXPECT_EQ(a->scale.x, 1.0f);
}

}  // namespace
