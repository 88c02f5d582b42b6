// The level loop at its edges, one row each: a save at the largest level number, a share of nothing on a
// progress bar, a back key pressed and let go within one input sample, Skip tapped three times while its
// video plays, a remote level list with nothing playable, customer bounds below 0 and a count at the top
// of the range, a process killed right after a win, a save that cannot be read, and an ads place that
// is neither of the two.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/thread_pool.h"
#include "shell/config/scene_loader.h"
#include "shell/gameplay/loop_world.h"
#include "shell/save/player_controller.h"
#include "shell/save/save_manager.h"
#include "shell/widgets/player_panel.h"
#include "shell/widgets/progress_bars.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/toolkit_sprites.h"
#include "ui/text/text.h"

using namespace LoopTest;
using Tablewise::PlayerController;
using Tablewise::Settings;

namespace {

// 2147483647, used both as a level number and as a customer count. Adding 1 to either as a 32-bit
// integer would overflow.
constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();

// Looks among the children of the gameplay page, so it needs the page to exist: call it after
// BootToGamePlay. It gives null for a name that is not there, and the rows below use the result
// unchecked.
Engine::GameObject* Part(const LoopWorld& w, const std::string& name) {
    Engine::Transform* t = w.Page()->GetGameObject()->GetTransform()->Find(name);
    return t ? t->GetGameObject() : nullptr;
}
// A missing object reads as empty text and fails the comparison instead of crashing. An object
// that is found must carry a Text.
std::string TextOf(Engine::Transform* t) {
    return t ? t->GetGameObject()->GetComponent<Vorlane::UI::Text>()->Value() : "";
}
// Looks the panel up again on each call, since the rows read it at different moments of the loop.
// No panel gives "", which cannot be mistaken for a count of "0".
std::string CustomerText() {
    auto* panel = Engine::FindObjectOfType<Tablewise::PlayerPanel>();
    return panel ? TextOf(panel->GetTransform()->Find("Count")) : "";
}

// Two different modes make the level number visible: even numbers play A with option 0, odd ones B
// with option 1. The game data replaces whole top-level keys of the defaults, so a CustomerData
// given here has to name both bounds.
Options TwoLevels(nlohmann::json gameData = nlohmann::json::object()) {
    Options options;
    options.levels = {Entry{kModeA, 0}, Entry{kModeB, 1}};
    options.gameData = std::move(gameData);
    return options;
}

// Level number 0 is reported as 1 elsewhere in these rows, so the shown number is normally one
// more than the saved one. At the top there is no room for that step, and label, event and save
// must all stay at 2147483647.
void LevelAtTheLimit() {
    LoopWorld w(TwoLevels(), [] { Settings::SetCurrentLevelNumber(kTop); });
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    EXPECT_EQ(TextOf(Part(w, "LevelText")->GetTransform()), "Day 2147483647");
    EXPECT_EQ(w.Mode()->Name(), "B");  // 2147483647 is odd
    ASSERT_TRUE(w.WinAndWait());
    EXPECT_EQ(LoopWorld::CountOf("LevelEvent 100 2147483647 1"), 1u);
    EXPECT_EQ(Settings::CurrentLevelNumber(), kTop);  // the number stays at the top
    EXPECT_EQ(w.Mode()->Name(), "B");
}

// NaN compares false with every number, so a clamp made of plain comparisons lets it through. Both
// kinds of bar must turn it into 0 and report that 0 to their listeners.
void NanProgress() {
    Engine::Testing::TestWorld world;
    const float nan = std::nanf("");
    auto* fill = Engine::GameObject::Create("fill")->AddComponent<Engine::SpriteRenderer>();
    fill->SetSprite(Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(200, 300), {0, 0, 200, 300},
                                           {0, 0.5f}, 100));
    fill->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    auto* bar = Engine::GameObject::Create("bar")->AddComponent<Tablewise::ProgressBar>(
        fill, Axes::Horizontal, true, 0.0f, 0.0f);
    std::vector<float> changes;
    bar->Changed += [&](float v) { changes.push_back(v); };
    bar->SetValue(0.5f);
    bar->SetValue(nan);
    EXPECT_EQ(bar->Value(), 0);
    // Back to a half first, so that the animated NaN has a value to leave. The last 0 in the list
    // of changes is then its own: one report, with no steps in between.
    bar->SetValue(0.5f);
    bar->SetAnimationValue(nan, 0.2f);
    world.RunSeconds(0.5);
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_THAT(changes, ::testing::ElementsAre(0.5f, 0, 0.5f, 0));

    auto* go = Engine::GameObject::Create("clip bar");
    go->AddComponent<Engine::SpriteRenderer>();
    auto* clipped = go->AddComponent<Vorlane::UI::ClippedSprite>(
        Engine::Sprite::Create(Engine::Texture2D::Create(200, 100), {0.5f, 0.5f}, 100));
    auto* uiBar = go->AddComponent<Vorlane::UI::ProgressBar>();
    uiBar->ProgressSprite = clipped;
    std::vector<float> uiChanges;
    uiBar->Changed += [&](float v) { uiChanges.push_back(v); };
    // The very first value set on this bar is the NaN, and it is still reported once, as 0.
    uiBar->SetValue(nan);
    EXPECT_EQ(uiBar->Value(), 0);
    EXPECT_THAT(uiChanges, ::testing::ElementsAre(0));
}

// Press and release both fall between two samples, so code that only looks at whether the key is
// held would see nothing. The popup must have finished opening before the key is pressed, hence
// the wait on the trace.
void BackKeyWithinOneSample() {
    LoopWorld w(TwoLevels());
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    w.Tap(w.ScreenPointOf(Part(w, "SettingsButton")));
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("SettingsPopup.Open") == 1; }, 120));
    Engine::Input::Script().PressBack();  // down and up before the next sample
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("SettingsPopup.Closed") == 1; }, 120));
    // The close caused by the key resumes the mode exactly once.
    EXPECT_EQ(LoopWorld::CountOf("A.Resume"), 1u);
}

void TripleSkip() {
    LoopWorld w(TwoLevels({{"ShowInternetConnection", true}}));
    w.services->rewardedLoaded = true;
    // Each Tap runs 4 frames, so three take 12. The connection check holds for 1 frame and the
    // video for 40, which keeps the video on while the second and third taps arrive.
    w.services->rewardedFrames = 40;  // the video plays while the taps come
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    const Engine::Vector2 skip = w.ScreenPointOf(Part(w, "SkipButton"));
    for (int i = 0; i < 3; ++i) w.Tap(skip);
    ASSERT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("B.OnLoaded") == 1; }, 900));
    // One of each line means that the later two taps started neither a second check nor a second
    // video, and that the level was skipped once.
    EXPECT_EQ(LoopWorld::CountOf("CheckConnection"), 1u);
    EXPECT_EQ(LoopWorld::CountOf("Rewarded SkipLevel"), 1u);
    EXPECT_EQ(LoopWorld::CountOf("A.SkipLevel"), 1u);
    EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
    // Once the video has closed, the next level takes a skip again.
    w.Tap(skip);
    EXPECT_TRUE(w.world.RunUntil([] { return LoopWorld::CountOf("Rewarded SkipLevel") == 2; }, 120));
}

// Each list is valid JSON but leaves no level to play. The built-in list must then stay in use,
// not be replaced by an empty one. Options run from 0 to 2, so index kOptions, 3, is the first one
// past the end.
void UnplayableRemoteList() {
    // Nothing at all; an empty entry, a mode whose scene is not in the build and an option past the mode's.
    const std::string unplayable = "[null, {\"Mode\": " + std::to_string(kModeNotInBuild) +
                                   ", \"OptionIndex\": 0}, {\"Mode\": " + std::to_string(kModeA) +
                                   ", \"OptionIndex\": " + std::to_string(kOptions) + "}]";
    for (const std::string& levels : {std::string("[]"), unplayable}) {
        SCOPED_TRACE(levels);
        LoopWorld w(TwoLevels());
        // Set before the boot, so that a fetch made during start-up already gets this answer.
        w.remote->SetFetchAnswer({Engine::RemoteRequestOutcome::Completed, Engine::RemoteFetchStatus::Success,
                                  Engine::RemoteFetchFailureReason::None, {{"levels_config", levels}}});
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.world.RunUntil(
            [&] {
                // Pool threads run in real time while frames here run as fast as they can. Without
                // waiting for the pool, all 300 frames could pass before its work is done.
                Engine::ThreadPool::WaitIdle();
                return w.world.Log().Contains("the previous list is kept");
            },
            300));
        ASSERT_TRUE(w.RunUntilPlaying());
        // Two levels, A at number 0 and B at number 1, are those of TwoLevels. Winning once shows
        // that the second entry survived as well.
        EXPECT_EQ(Tablewise::SceneLoader::Count(), 2);
        EXPECT_EQ(Settings::CurrentLevelNumber(), 0);
        EXPECT_EQ(w.Mode()->Name(), "A");
        ASSERT_TRUE(w.WinAndWait());
        EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
        EXPECT_EQ(w.Mode()->Name(), "B");
    }
}

void CustomerBounds() {
    {
        // Both bounds are negative, so a win takes customers away: from 3 the result would lie
        // between 3 - 9 = -6 and 3 - 4 = -1. The count must stop at 0, and the second win checks
        // the same when it starts from 0.
        LoopWorld w(TwoLevels({{"CustomerData", {{"MinValue", -9}, {"MaxValue", -4}}}}),
                    [] { PlayerController::SetCountCustomers(3); });
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.RunUntilPlaying());
        ASSERT_TRUE(w.WinAndWait());
        EXPECT_EQ(PlayerController::CountCustomers(), 0);
        ASSERT_TRUE(w.WinAndWait());
        EXPECT_EQ(PlayerController::CountCustomers(), 0);
        // Gives the panel time to finish counting before its text is read.
        w.world.RunSeconds(1);
        EXPECT_EQ(CustomerText(), "0");
    }
    {
        // A count one below the top: the panel counts up through floats that round past the range.
        LoopWorld w(TwoLevels(), [] { PlayerController::SetCountCustomers(kTop - 1); });
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.RunUntilPlaying());
        // Win is called directly because WinAndWait would run on past the counting. The default
        // pay of 5 would bring 2147483646 to 2147483651, 4 past the range. The float nearest to
        // 2147483646 is 2147483648, which no longer fits the integer either.
        w.Mode()->Win();
        w.world.RunSeconds(0.4);  // mid-count
        EXPECT_EQ(CustomerText(), "2147483647");
        ASSERT_TRUE(w.RunUntilPlaying());
        EXPECT_EQ(PlayerController::CountCustomers(), kTop);
    }
}

// Reads the whole file unchanged. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void KillRightAfterCompleted() {
    std::vector<std::uint8_t> settings, player;
    {
        LoopWorld w(TwoLevels());
        ASSERT_TRUE(w.BootToGamePlay());
        ASSERT_TRUE(w.RunUntilPlaying());
        w.Mode()->Win();
        // A single frame is less than the 2 that the mode takes to close, so both saves must be
        // written at the win itself and not during the change of level. The copies are taken
        // before this world is torn down, so nothing written later gets into them.
        w.world.RunFrame();
        // What a process killed now leaves on the disk.
        settings = Bytes(Settings::Path());
        player = Bytes(PlayerController::Path());
    }
    // The second world stands for the next start of the game. The saved bytes are put back after
    // its set-up and before its boot.
    LoopWorld w(TwoLevels(), [&] {
        for (auto [path, bytes] : {std::pair{Settings::Path(), &settings}, {PlayerController::Path(), &player}}) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
    });
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    // Level number and customers are in separate files, and both must show the win. Number 1 with
    // no customers, or number 0 with 5, would mean that one was saved without the other.
    EXPECT_EQ(Settings::CurrentLevelNumber(), 1);
    EXPECT_EQ(w.Mode()->Name(), "B");
    EXPECT_EQ(PlayerController::CountCustomers(), 5);  // paid once, for the one win
}

void UnreadableSave() {
    // A link that loops cannot be opened, by root either.
    LoopWorld w(TwoLevels(), [] { std::filesystem::create_symlink(Settings::Path(), Settings::Path()); });
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    const std::string notice = std::string("InfoMessageBox.Open ") + GamePlayPage::kUnsavedRunMessage;
    // The trace line is the view's name, ".Open", a space and the message, so the count matches
    // this exact text.
    ASSERT_TRUE(w.world.RunUntil([&] { return LoopWorld::CountOf(notice) == 1; }, 120));
    EXPECT_EQ(w.world.Log().Count("nothing of this run is saved"), 1u);
    Vorlane::UI::BaseMessageBox::CloseLast();
    ASSERT_TRUE(w.WinAndWait());
    // One second at 60 frames, enough for a second notice to show up if the win had asked for one.
    w.world.RunFrames(60);
    EXPECT_EQ(LoopWorld::CountOf(notice), 1u);  // once a run
    // The win in between must not have replaced the link with a regular save file.
    EXPECT_TRUE(std::filesystem::is_symlink(Settings::Path()));
}

void UnknownAdsPlace() {
    LoopWorld w(TwoLevels({{"AdsPlace", 7}}));
    // Off by default in FakeServices. With it on, the trace can show where the interstitial falls.
    w.services->interstitialAvailable = true;
    ASSERT_TRUE(w.BootToGamePlay());
    ASSERT_TRUE(w.RunUntilPlaying());
    EXPECT_EQ(w.Page()->AdsPlace(), Tablewise::AdsPlace::Default);
    EXPECT_EQ(w.world.Log().Count("Unknown AdsPlace 7"), 1u);
    ASSERT_TRUE(w.WinAndWait());
    // Offered where the default place offers it: right after the level event.
    EXPECT_THAT(LoopWorld::TraceOf({"LevelEvent", "Interstitial", "A.AnimateClose"}),
                ::testing::ElementsAre("LevelEvent 100 1 1", "Interstitial", "A.AnimateClose"));
}

// The name becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct Edge {
    const char* name;
    void (*run)();
};

class LoopEdges : public ::testing::TestWithParam<Edge> {};

// A failed ASSERT returns only from the row's own function, which must therefore return void.
// Nothing follows the call here, so the row ends there.
TEST_P(LoopEdges, HoldsAtItsEdge) {
    GetParam().run();
}

// A new edge needs its function and a line here. The rows run under names such as
// Loop/LoopEdges.HoldsAtItsEdge/TripleSkip.
INSTANTIATE_TEST_SUITE_P(Loop, LoopEdges,
                         ::testing::Values(Edge{"LevelAtTheLimit", LevelAtTheLimit}, Edge{"NanProgress", NanProgress},
                                           Edge{"BackKeyWithinOneSample", BackKeyWithinOneSample},
                                           Edge{"TripleSkip", TripleSkip},
                                           Edge{"UnplayableRemoteList", UnplayableRemoteList},
                                           Edge{"CustomerBounds", CustomerBounds},
                                           Edge{"KillRightAfterCompleted", KillRightAfterCompleted},
                                           Edge{"UnreadableSave", UnreadableSave},
                                           Edge{"UnknownAdsPlace", UnknownAdsPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
