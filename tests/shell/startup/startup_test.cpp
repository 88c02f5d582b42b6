// The start-up on fake real time: when the UI scene comes, the loading page's progress and its wait
// for the remote configuration, and the SDK's start one frame into the hand-over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/runtime/thread_pool.h"
#include "shell/config/remote_config_controller.h"
#include "shell/gameplay/skip_button.h"
#include "shell/gameplay/loop_world.h"
#include "shell/startup/loading_page.h"
#include "shell/widgets/progress_bars.h"

using namespace LoopTest;
using ::testing::ElementsAre;
using ::testing::FloatEq;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The loading page's progress values with the real time each was set at.
struct ProgressLog {
    std::vector<std::pair<float, double>> steps;
    bool subscribed = false;

    // Subscribes once the loading page exists; call every frame.
    void Watch() {
        if (subscribed) return;
        auto* page = dynamic_cast<LoadingPage*>(Vorlane::UI::BasePage::BaseLoadingPage());
        if (!page || !page->LoadingSprite()) return;
        page->LoadingSprite()->Changed +=
            [this](float value) { steps.emplace_back(value, Engine::Time::RealTime()); };
        subscribed = true;
    }
    std::vector<float> Values() const {
        std::vector<float> out;
        for (auto& s : steps) out.push_back(s.first);
        return out;
    }
    // When `value` was first shown; -1 when never.
    double TimeOf(float value) const {
        for (auto& s : steps)
            if (s.first == value) return s.second;
        return -1;
    }
};

Options OneLevel(double engineSplash = 0) {
    Options options;
    options.levels = {Entry{kModeA, 0}};
    options.engineSplash = engineSplash;
    return options;
}

TEST(StartupTest, TheUiSceneComesTwoSecondsAfterTheStartOrWhenTheEngineSplashEnds) {
    struct Case {
        double engineSplash;
        double mainAt;
    };
    for (Case c : {Case{0.7, 2.0}, Case{3.0, 3.0}}) {
        SCOPED_TRACE(c.engineSplash);
        LoopWorld w(OneLevel(c.engineSplash));
        double loadedAt = -1;
        Engine::SceneManager::SceneLoaded += [&](Engine::Scene scene, Engine::LoadSceneMode) {
            if (scene.Name() == "Main") loadedAt = Engine::Time::RealTime();
        };
        w.Boot();
        ASSERT_TRUE(w.world.RunUntil([&] { return loadedAt >= 0; }, 600));
        EXPECT_GE(loadedAt, c.mainAt - 1e-9);
        EXPECT_LE(loadedAt, c.mainAt + 2 * kFrame);
    }
}

TEST(StartupTest, TheLoadingPageStepsItsProgressAndOpensTheGameplayPage) {
    LoopWorld w(OneLevel());
    ProgressLog progress;
    w.Boot();
    ASSERT_TRUE(w.world.RunUntil(
        [&] {
            progress.Watch();
            return Vorlane::UI::BasePage::IsOpened<GamePlayPage>();
        },
        1200));
    EXPECT_THAT(progress.Values(), ElementsAre(FloatEq(0), FloatEq(0.2f), FloatEq(0.4f), FloatEq(0.6f),
                                               FloatEq(0.8f), FloatEq(1.0f)));
    // The pauses after the pages, the popups and the message boxes.
    EXPECT_GE(progress.TimeOf(0.6f) - progress.TimeOf(0.4f), LoadingPage::kStepPause - 1e-9);
    EXPECT_GE(progress.TimeOf(1.0f) - progress.TimeOf(0.8f), LoadingPage::kStepPause - 1e-9);
    EXPECT_TRUE(w.RunUntilPlaying());
    // The loading page's blocker went with the page.
    EXPECT_FALSE(Vorlane::UI::BasePage::IsOpened<LoadingPage>());
    EXPECT_EQ(w.services->sdkInits, 1);
    // The page's skip button is the one whose look follows the rewarded video.
    auto* page = Vorlane::UI::BasePage::GetPage<GamePlayPage>();
    ASSERT_NE(page, nullptr);
    Engine::Transform* skip = page->GetTransform()->Find("SkipButton");
    ASSERT_NE(skip, nullptr);
    EXPECT_NE(skip->GetGameObject()->GetComponent<Tablewise::SkipButton>(), nullptr);
}

// The wait tests the flag every 0.5 s, at most 21 times, and shows 0.8 when it ends.
TEST(StartupTest, TheLoadingPageWaitsForTheRemoteConfigurationAtMostTenAndAHalfSeconds) {
    struct Case {
        double clearsAfter;  // seconds into the wait; negative: never
        double leavesAfter;
    };
    for (Case c : {Case{3.2, 3.5}, Case{-1, 10.5}}) {
        SCOPED_TRACE(c.clearsAfter);
        LoopWorld w(OneLevel(), [] { Engine::ThreadPool::SetHeld(true); });
        ProgressLog progress;
        w.Boot();
        // The wait begins 0.1 s after the last popup has loaded.
        auto popupsLoaded = [] {
            for (const auto& [type, path] : Vorlane::UI::BasePopup::TypePath().Entries())
                if (!Vorlane::UI::View::IsRegistered(type.id)) return false;
            return true;
        };
        ASSERT_TRUE(w.world.RunUntil(
            [&] {
                progress.Watch();
                return progress.TimeOf(0.6f) >= 0 && popupsLoaded();
            },
            1200));
        const double waitStarts = Engine::Time::RealTime() + LoadingPage::kStepPause;
        bool released = false;
        ASSERT_TRUE(w.world.RunUntil(
            [&] {
                if (!released && c.clearsAfter >= 0 &&
                    Engine::Time::RealTime() >= waitStarts + c.clearsAfter) {
                    Engine::ThreadPool::SetHeld(false);
                    Engine::ThreadPool::WaitIdle();
                    released = true;
                }
                return progress.TimeOf(0.8f) >= 0;
            },
            1200));
        EXPECT_NEAR(progress.TimeOf(0.8f) - waitStarts, c.leavesAfter, 3 * kFrame);
        EXPECT_EQ(RemoteConfigController::IsInitInProgress(), c.clearsAfter < 0);
        Engine::ThreadPool::SetHeld(false);
        EXPECT_TRUE(w.world.RunUntil([] { return Vorlane::UI::BasePage::IsOpened<GamePlayPage>(); }, 600));
    }
}

// The SDK starts once, one frame after the hand-over began (in the frame the loading page had
// loaded), while the logo still fades and "Splash" is still there.
TEST(StartupTest, TheSdkStartsOnceOneFrameIntoTheHandOver) {
    LoopWorld w(OneLevel());
    long long loadedFrame = -1, initFrame = -1;
    bool splashAtInit = false, loadingOpenAtInit = true;
    w.services->onInitSdk = [&] {
        initFrame = Engine::Time::FrameCount();
        splashAtInit = Engine::SceneManager::GetSceneByName("Splash").IsValid();
        loadingOpenAtInit = Vorlane::UI::BasePage::IsOpened<LoadingPage>();
    };
    w.Boot();
    ASSERT_TRUE(w.world.RunUntil(
        [&] {
            if (loadedFrame < 0 && Vorlane::UI::BasePage::BaseLoadingPage())
                loadedFrame = Engine::Time::FrameCount();
            return Vorlane::UI::BasePage::IsOpened<GamePlayPage>();
        },
        1200));
    EXPECT_EQ(w.services->sdkInits, 1);
    ASSERT_GE(loadedFrame, 0);
    EXPECT_EQ(initFrame, loadedFrame + 1);
    EXPECT_TRUE(splashAtInit);
    EXPECT_FALSE(loadingOpenAtInit);
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("Splash").IsValid());
}

}  // namespace
