// The game itself on the game thread, with the window thread's loop and the loading render on
// the null device, as the program registers it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/core/wsThreadProxy.h"
#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/ui/elUIManager.h"
#include "game/core/gaGame.h"
#include "game/core/gaState.h"
#include "game/frontend/gaFEManager.h"
#include "game/player/gaPlayer.h"
#include "game/presentation/gaPresentation.h"
#include "tests/app/gameThreadFixture.h"
#include "tests/engine/ui/fixtureFonts.h"
#include "tests/support/watchdog.h"

namespace {

// The game, ended by a quit it asks for on the game thread once its logos show; what it saw
// then is kept for the test.
class GameToTheLogos : public gaGame {
public:
    void update(int32_t frames, float frameTime) override {
        gaGame::update(frames, frameTime);
        const gaState* current = gaStateManager::currentState();
        const bool atLogos = current != nullptr && std::string(current->getName()) == "gaLogos";
        if (atLogos && !reached.load()) {
            fonts.store(elUIManager::get()->getFontCount());
            int views = 0;
            for (const elViewport* view : elViewportList::instance()->mainList())
                views += std::string(view->getName().getString()) == "ui";
            uiViews.store(views);
            reached.store(true);
        }
        if (atLogos || ++updates > kGiveUpAfter) wsSystem::get()->requestQuit();
    }

    static constexpr int kGiveUpAfter = 3000;
    int updates = 0;
    std::atomic<bool> reached{false};
    std::atomic<int32_t> fonts{0};
    std::atomic<int> uiViews{0};
};

GameToTheLogos* s_realGame = nullptr;

class RealGameThread : public GameThread {
protected:
    void SetUp() override {
        GameThread::SetUp();
        s_realGame = &real;
        elGame::setFactory([]() -> elGame* { return s_realGame; });
        gaRegisterPresentation();
        gaRegisterPlayer();
        gaRegisterFrontEnd();
    }
    void TearDown() override {
        if (auto* proxy = static_cast<wsThreadProxy*>(real.proxy)) {
            proxy->join();
            delete proxy;
            real.proxy = nullptr;
        }
        gaStateManager::frontEndFactory = nullptr;
        GameThread::TearDown();
    }
    GameToTheLogos real;
};

}  // namespace

// The first loading screen reads the UI's fonts, and so makes the UI's view again, before the
// loading render starts walking the views: under ThreadSanitizer the view dropped on the game
// thread would race the loading render's frames. The logos then show with the fonts and one
// "ui" view.
TEST_F(RealGameThread, TheFirstLoadingScreenReadsTheFontsBeforeTheLoadingRender) {
    Watchdog dog(300);
    data.writePack(0, {{"scripts/config/ui.luac", fixtureFontScript()}});
    EXPECT_EQ(run("-nosound"), 0);
    EXPECT_TRUE(real.reached.load()) << "the logos never showed";
    EXPECT_EQ(real.fonts.load(), elUIManager::kFontTableCount);
    EXPECT_EQ(real.uiViews.load(), 1);
}
