// The rate-us prompt of the real rate-us rule during the won flow: it opens before the celebration's
// blocker goes up, and a tap on its buttons must still reach it.
#include <gtest/gtest.h>

#include "shell/gameplay/loop_world.h"
#include "shell/services/rate_us_manager.h"
#include "shell/views/message_boxes/rate_us_message_box.h"

using namespace LoopTest;
using Tablewise::Settings;

namespace {

// The scripted services with the game's own rate-us rule.
class RealRateUs : public FakeServices {
public:
    bool TryShowRateUs(int level) override {
        FakeServices::TryShowRateUs(level);
        return Tablewise::RateUsManager::TryShowPopup(level);
    }
};

struct RateUsWorld {
    RateUsWorld() : w(MakeOptions()) {
        w.services = std::make_shared<RealRateUs>();
        Tablewise::PageServices::SetInstance(w.services);
    }
    static Options MakeOptions() {
        Options options;
        for (int option : {0, 1, 2, 0}) options.levels.push_back(Entry{kModeA, option});
        options.gameData = {{"RateUsLevel", 3}};
        return options;
    }
    // Wins the third entry and runs until the prompt has opened.
    bool WinUntilThePrompt() {
        Settings::SetCurrentLevelNumber(2);
        if (!w.BootToGamePlay() || !w.RunUntilPlaying()) return false;
        w.Mode()->Win();
        return w.world.RunUntil([] { return LoopWorld::CountOf("RateUsMessageBox.Open") == 1; }, 600);
    }
    Engine::GameObject* Button(const char* name) {
        auto* box = Vorlane::UI::BaseMessageBox::Get<RateUsMessageBox>();
        Engine::Transform* t = box ? box->GetTransform()->Find(std::string("Container/") + name) : nullptr;
        return t ? t->GetGameObject() : nullptr;
    }
    LoopWorld w;
};

TEST(RateUsFlowTest, ATapOnNoClosesThePromptOfAWinAndTheNextLevelLoads) {
    RateUsWorld r;
    ASSERT_TRUE(r.WinUntilThePrompt());
    // The celebration has run meanwhile: the victory popup has opened behind the prompt.
    ASSERT_TRUE(r.w.world.RunUntil([] { return LoopWorld::CountOf("VictoryPopup.Open Well done A") == 1; }, 600));
    Engine::GameObject* no = r.Button("NoButton");
    ASSERT_NE(no, nullptr);
    r.w.Tap(r.w.ScreenPointOf(no));
    ASSERT_TRUE(r.w.RunUntilPlaying(900));
    EXPECT_EQ(LoopWorld::CountOf("RateUsMessageBox.Closed"), 1u);
    EXPECT_EQ(r.w.Mode()->Option(), 0);
    EXPECT_EQ(Settings::CurrentLevelNumber(), 3);
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr);
}

TEST(RateUsFlowTest, APromptStillOpenWhenTheVictoryEndsHoldsTheNextLevelUntilItIsTapped) {
    RateUsWorld r;
    ASSERT_TRUE(r.WinUntilThePrompt());
    // Long after the victory: the next level is loaded but waits for the prompt.
    r.w.world.RunFrames(600);
    EXPECT_FALSE(r.w.Playing());
    EXPECT_EQ(Settings::CurrentLevelNumber(), 3);
    r.w.Tap(r.w.ScreenPointOf(r.Button("YesButton")));
    ASSERT_TRUE(r.w.RunUntilPlaying(900));
    EXPECT_EQ(LoopWorld::CountOf("RateUsMessageBox.Closed"), 1u);
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr);
}

}  // namespace
