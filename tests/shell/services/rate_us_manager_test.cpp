// The rate-us rule on the game's real message box: which finished list positions prompt, and what its
// yes button starts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "publisher_sdk/platform/store_review.h"
#include "shell/config/game_config.h"
#include "shell/config/scene_loader.h"
#include "shell/save/settings.h"
#include "shell/services/rate_us_manager.h"
#include "shell/views/game_views_world.h"
#include "shell/views/message_boxes/rate_us_message_box.h"
#include "ui/controls/base_button.h"

using Qez::Platform::ReviewErrorCode;
using Tablewise::RateUsManager;
using Tablewise::Settings;
using Vorlane::UI::BaseMessageBox;
using Vorlane::UI::ViewState;

namespace {

// Checks when the rate-us box is offered and what its buttons set off, with a scripted store
// review in place of a real one. The world loads ten levels and, when given, a RateUsLevel into
// the configuration. Finish then plays the gameplay page's part and asks the manager, and the
// tests run frames, press a button and read the review's counters and the log. The configuration
// must be in place before the first question, because the manager keeps the position it reads
// first.
struct RateUsWorld : GameViewsTest::GameViewsWorld {
    std::shared_ptr<Qez::Platform::ScriptedStoreReview> review = std::make_shared<Qez::Platform::ScriptedStoreReview>();

    explicit RateUsWorld(std::optional<int> rateUsLevel = 3) {
        Qez::Platform::StoreReview::SetInstance(review);
        nlohmann::json levels = nlohmann::json::array();
        for (int i = 0; i < 10; ++i) levels.push_back({{"Mode", i}, {"OptionIndex", 0}});
        Tablewise::SceneLoader::Instance().SetLevelsData(levels.dump());
        if (rateUsLevel)
            Tablewise::GameConfig::Instance().SetData(nlohmann::json{{"RateUsLevel", *rateUsLevel}}.dump());
    }

    // Finishing the level of this number: the gameplay page asks with its list position.
    bool Finish(int levelNumber) {
        Settings::SetCurrentLevelNumber(levelNumber);
        // The index counts from 0 and the manager's position from 1, so level number 2 asks with
        // position 3. With ten levels, numbers 12 and 22 come round to that same position, while
        // 21 gives position 2.
        return RateUsManager::TryShowPopup(Settings::CurrentLevelIndex() + 1);
    }
    RateUsMessageBox* Box() { return BaseMessageBox::Get<RateUsMessageBox>(); }
    bool BoxOpening() {
        RateUsMessageBox* box = Box();
        if (!box) return false;
        ViewState state = box->GetViewState();
        // A box still on its way in counts too, because callers look after only a few frames, when
        // the opening may not have finished.
        return state == ViewState::Open || state == ViewState::Opened || state == ViewState::Opening;
    }
};

}  // namespace

TEST(RateUsManagerTest, ThePromptComesAtTheListPositionOncePerPass) {
    struct Row {
        int levelNumber;
        bool prompts;
    };
    for (Row row : {Row{0, false}, Row{1, false}, Row{2, true}, Row{3, false}, Row{12, true}, Row{22, true},
                    Row{21, false}}) {
        SCOPED_TRACE(row.levelNumber);
        RateUsWorld w;
        EXPECT_EQ(w.Finish(row.levelNumber), row.prompts);
        // Rows that expect no prompt run these frames as well, so a box that came up late would be
        // noticed.
        w.world.RunFrames(3);
        EXPECT_EQ(w.BoxOpening(), row.prompts);
    }
}

TEST(RateUsManagerTest, ThePositionIsFixedOnFirstUse) {
    RateUsWorld w(5);
    EXPECT_EQ(RateUsManager::BeginFromLevel(), 5);
    Tablewise::GameConfig::Instance().SetData(nlohmann::json{{"RateUsLevel", 7}}.dump());
    EXPECT_EQ(RateUsManager::BeginFromLevel(), 5) << "a later fetch does not move it in this run";
    // Number 6 asks with position 7, the newly fetched value, and must be refused; number 4 asks
    // with position 5, the one that was kept.
    EXPECT_FALSE(w.Finish(6));
    EXPECT_TRUE(w.Finish(4));
}

TEST(RateUsManagerTest, YesRunsTheStoreReviewAndLogsItsOutcome) {
    struct Row {
        const char* name;
        ReviewErrorCode requestError;
        ReviewErrorCode launchError;
        // How often the launch step is reached: a failed request stops before it and gives 0,
        // while a launch that fails still counts as 1.
        int launches;
        const char* log;
    };
    for (const Row& row :
         {Row{"reviewed", ReviewErrorCode::NoError, ReviewErrorCode::NoError, 1, "[ShowRateUs] Complete"},
          Row{"no store", ReviewErrorCode::StoreUnavailable, ReviewErrorCode::NoError, 0, "[Rate us] StoreUnavailable"},
          Row{"launch failed", ReviewErrorCode::NoError, ReviewErrorCode::OperationFailed, 1,
              "[Rate us] OperationFailed"}}) {
        SCOPED_TRACE(row.name);
        RateUsWorld w;
        w.review->requestErrors = {row.requestError};
        w.review->launchErrors = {row.launchError};
        RateUsManager::ShowDialog();
        ASSERT_TRUE(w.world.RunUntil([&] { return w.Box() && w.Box()->GetViewState() == ViewState::Opened; }, 200));
        const auto& param = w.Box()->Param();
        ASSERT_TRUE(param);
        EXPECT_FALSE(param->ContainsKey("negativeAction"));
        EXPECT_FALSE(param->ContainsKey("IsShowFade"));
        EXPECT_EQ(w.review->requests, 0) << "nothing before the player says yes";
        w.Box()->YesButton()->OnClick();
        EXPECT_TRUE(w.world.Log().Contains("Show rate us"));
        // The review runs as a routine over frames, so its counters and log line are read only
        // after a few of them.
        w.world.RunFrames(3);
        EXPECT_EQ(w.review->requests, 1);
        EXPECT_EQ(w.review->launches, row.launches);
        EXPECT_TRUE(w.world.Log().Contains(row.log));
        // The box closes in all three rows, whatever the outcome of the review.
        EXPECT_TRUE(w.RunUntilClosed(w.Box()));
    }
}

TEST(RateUsManagerTest, NoClosesWithoutAReview) {
    RateUsWorld w;
    EXPECT_TRUE(w.Finish(2));
    ASSERT_TRUE(w.world.RunUntil([&] { return w.Box() && w.Box()->GetViewState() == ViewState::Opened; }, 200));
    w.Box()->NoButton()->OnClick();
    EXPECT_TRUE(w.RunUntilClosed(w.Box()));
    EXPECT_EQ(w.review->requests, 0);
}

TEST(RateUsManagerTest, TheDesktopHasNoStore) {
    RateUsWorld w;
    // Must follow the world's construction, which installs the scripted review that this replaces.
    Qez::Platform::StoreReview::SetInstance(std::make_shared<Qez::Platform::DesktopStoreReview>());
    // ShowRateUs returns a routine, so a component has to run it; no box is involved here.
    Engine::GameObject::Create("host")->AddComponent<Engine::Behaviour>()->StartRoutine(RateUsManager::ShowRateUs());
    w.world.RunFrames(2);
    EXPECT_TRUE(w.world.Log().Contains("[Rate us] StoreUnavailable"));
}
