// The shipped game as a player meets it: the program's own start-up with the shipped assets and game
// data, the real services (the SDK on its desktop stand-ins, the rate-us rule, the connection check)
// on a network without the internet, and each mode won by its own player through pointer input,
// twelve days in a row; then the program starts again where the player left off.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "app/desktop.h"
#include "app/shipped_game.h"
#include "engine/backends/desktop/window.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/application.h"
#include "engine/platform/device_info.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/runtime/thread_pool.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/player.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"
#include "minigames/serving/chef/controllers.h"
#include "minigames/serving/chef/testing/chef_player.h"
#include "minigames/serving/waiters/game_manager.h"
#include "minigames/serving/waiters/scene_manager.h"
#include "minigames/serving/waiters/testing/waiters_player.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/save/save_manager.h"
#include "shell/save/settings.h"
#include "shell/services/connection_listener.h"
#include "shell/widgets/buttons.h"
#include "engine/physics/physics.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/message_boxes/rate_us_message_box.h"
#include "ui/text/text.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/view.h"

namespace {

using Tablewise::Minigames::Testing::Player;

// The program as it starts, on a test world: a phone-shaped screen, a local network that reaches
// nothing, and a probe address nobody answers.
class Game {
public:
    explicit Game(const std::string& savedData = {}) : world(1.0 / 60.0) {
        if (!savedData.empty())
            std::filesystem::copy(savedData, world.DataPath(), std::filesystem::copy_options::recursive |
                                                                   std::filesystem::copy_options::overwrite_existing);
        Engine::Screen::SetResolution(Engine::WindowOptions{}.width, Engine::WindowOptions{}.height);
        AppTest::StartShippedGame(world.DataPath());
    }

    void Frame() {
        world.RunFrame();
        // A worker's result always arrives in the next frame, so a play goes the same way every run.
        Engine::ThreadPool::WaitIdle();
    }

    static GamePlayPage* Page() { return AppTest::Page(); }
    static bool Playing() { return AppTest::Playing(); }

    void Tap(Engine::GameObject* go) {
        Engine::Vector2 point = AppTest::ScreenPointOf(go);
        Engine::Input::Script().Press(point);
        Frame();
        Frame();
        Engine::Input::Script().Release(point);
        Frame();
    }

    // Runs until a level plays, answering what stands in the way as a player does: "No" to the
    // rate-us question, a tap on the harder-levels notice (ads close by themselves).
    bool RunUntilPlaying(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (Playing()) return true;
            if (auto* box = Vorlane::UI::BaseMessageBox::Get<RateUsMessageBox>();
                box && box->GetViewState() == Vorlane::UI::ViewState::Opened) {
                ++rateUsAnswered;
                Tap(box->GetTransform()->Find("Container/NoButton")->GetGameObject());
            } else if (auto* notice = Vorlane::UI::BaseMessageBox::Get<InfoMessageBox>();
                       notice && notice->GetViewState() == Vorlane::UI::ViewState::Opened) {
                ++noticesClosed;
                Tap(notice->TapArea()->GetGameObject());
            }
            Frame();
        }
        return Playing();
    }

    // Wins the level in play with its mode's own player; false when it was not won in time.
    bool WinTheLevel() {
        Tablewise::BaseGameMode* mode = Page()->CurrentGameMode();
        Player player(Engine::Camera::Main(), [this] { Frame(); }, world.Step());
        auto won = [mode] { return mode->IsCompleted(); };
        if (auto* chef = dynamic_cast<Tablewise::Chef::GameController*>(mode))
            return Tablewise::Chef::Testing::ChefPlayer(player, chef).PlayUntil(won, 180);
        if (auto* fruit = dynamic_cast<Tablewise::FruitPeel::FruitPeelSceneManager*>(mode))
            return Tablewise::FruitPeel::Testing::FruitPeelPlayer(player, fruit).PlayUntil(won, 180);
        if (auto* juicer = dynamic_cast<Tablewise::Juicing::GameController*>(mode))
            return Tablewise::Juicing::Testing::JuicingPlayer(player, juicer).PlayToWin(180);
        if (auto* mochi = dynamic_cast<Tablewise::Mochi::GameController*>(mode))
            return Tablewise::Mochi::Testing::MochiPlayer(player, mochi, world.Step()).PlayUntil(won, 180);
        if (auto* waiters = dynamic_cast<Tablewise::Waiters::WaitersSceneManager*>(mode)) {
            // Routes count only once the game manager takes strokes.
            if (!player.WaitUntil([waiters] { return waiters->GameManager()->CanPlay(); }, 10)) return false;
            return Tablewise::Waiters::Testing::WaitersPlayer(player, waiters).PlayUntil(won, 180);
        }
        ADD_FAILURE() << "no player for the mode of scene " << Page()->CurrentScene().SceneName();
        return false;
    }

    std::string DayLabel() const {
        auto* text = Page()->GetGameObject()->GetTransform()->Find("LevelText");
        return text ? text->GetGameObject()->GetComponent<Vorlane::UI::Text>()->Value() : "";
    }
    // The level number as the save file holds it.
    static int StoredLevelNumber() {
        auto saved = Tablewise::SaveManager::Read<Tablewise::SettingsData>(Tablewise::Settings::Path());
        return saved ? saved->CurrentLevelNumber : -1;
    }

    Engine::Testing::TestWorld world;
    int rateUsAnswered = 0;
    int noticesClosed = 0;
};

TEST(ShippedGameTest, TwelveDaysWonByPointerWithoutAnErrorThenARestartResumesAtTheDayReached) {
    using Vorlane::UI::LayerManager;
    const std::string saved =
        (std::filesystem::temp_directory_path() / ("tablewise-shipped-" + std::to_string(::getpid()))).string();
    {
        Game game;
        ASSERT_TRUE(game.RunUntilPlaying(3000)) << "the first level never played";
        std::set<std::string> modesMet;
        const unsigned kViewLayers =
            (1u << LayerManager::Page()) | (1u << LayerManager::Popup()) | (1u << LayerManager::MessageBox());
        for (int day = 1; day <= 12; ++day) {
            SCOPED_TRACE("Day " + std::to_string(day));
            ASSERT_EQ(game.DayLabel(), "Day " + std::to_string(day));
            modesMet.insert(game.Page()->CurrentScene().SceneName());
            // The mode's camera leaves the views to their own cameras.
            EXPECT_EQ(Engine::Camera::Main()->CullingMask() & kViewLayers, 0u)
                << game.Page()->CurrentScene().SceneName();
            ASSERT_TRUE(game.WinTheLevel());
            ASSERT_TRUE(game.RunUntilPlaying());
            EXPECT_EQ(Game::StoredLevelNumber(), day) << "the level number is stored after the win";
        }
        EXPECT_EQ(modesMet, (std::set<std::string>{"Chef", "FruitPeel", "Juicer", "Mochi", "Waiters"}));
        // The rate-us question after the third day, the notice before each harder round.
        EXPECT_EQ(game.rateUsAnswered, 1);
        EXPECT_EQ(game.noticesClosed, 2);
        // The SDK's ads are the desktop stand-ins: the banner showed, and the first win's
        // interstitial closed by itself.
        EXPECT_TRUE(game.world.Log().Contains("OnBannerShowed"));
        EXPECT_TRUE(game.world.Log().Contains("OnInterstitialShowed"));
        EXPECT_EQ(game.world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
            << ::testing::PrintToString(game.world.Log().Messages(Engine::LogLevel::Error));
        Engine::Application::NotifyQuit();
        std::filesystem::remove_all(saved);
        std::filesystem::copy(game.world.DataPath(), saved, std::filesystem::copy_options::recursive);
    }
    Game again(saved);
    std::filesystem::remove_all(saved);
    ASSERT_TRUE(again.RunUntilPlaying(3000));
    EXPECT_EQ(again.DayLabel(), "Day 13");
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 12);
    EXPECT_EQ(again.Page()->CurrentScene().SceneName(), "Juicer");
    EXPECT_EQ(again.world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(again.world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
