/*
 * Lets a test set up the game, boot it, step it frame by frame and read back what happened as
 * lines of text. The LoopWorld constructor puts configs, services, scenes and view callbacks in
 * place first, then runs beforeBoot, and the boot follows as a separate call. From there TestMode,
 * FakeServices and the view callbacks add their lines in the order they are called, and TraceOf
 * and CountOf search them. The trace, the installed services and TestMode's settings are shared by
 * the whole process and set anew by each constructor, so two worlds must not be used side by side.
 */
#pragma once
// The game's start-up on the fixed-step world with a test mode built in code: the real splash,
// loading and gameplay pages over a test build list (two playable scenes, one without a game mode,
// and a record whose scene is not in the build), scripted services standing in for the SDK, the
// connection check and the clock, and stand-ins for the game's popups and message boxes that finish
// when told to. Everything the level loop does is written into one trace.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/startup.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/remote_config_scripted.h"
#include "engine/platform/splash_screen.h"
#include "engine/render/camera.h"
#include "engine/render/fake_font.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/test_world.h"
#include "shell/config/game_mode_configs.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/gameplay/page_services.h"
#include "shell/modes/base_game_mode.h"
#include "shell/modes/base_game_mode_config.h"
#include "shell/save/settings.h"
#include "shell/startup/game_screens.h"
#include "shell/views/blocker_manager.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/popups/defeat_popup.h"
#include "shell/views/view_bases.h"
#include "shell/views/view_startup.h"
#include "shell/widgets/buttons.h"
#include "ui/startup.h"
#include "ui/text/text_styles.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"

namespace LoopTest {

using Tablewise::GameModes;

// A static inside an inline function is one object for the whole program, even when several test
// files include this header. It outlives each world, so the next constructor clears it.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}
// Tests compare these lines as exact text, so changing the wording of a note breaks the counts
// that look for it.
inline void Note(std::string line) {
    Trace().push_back(std::move(line));
}

// Wins or loses on command and notes each call of the contract.
class TestMode : public Tablewise::BaseGameMode {
public:
    // The name starts each line this mode writes, as in "A.Load 0", which tells the two playable
    // modes apart in the trace.
    explicit TestMode(std::string name) : _name(std::move(name)) {}

    // Static because the scene builder creates the modes during play, when a test has no object to
    // set yet. The values hold for every TestMode until the next LoopWorld puts them back to 2.
    static inline int closeFrames = 2;
    static inline int unloadFrames = 2;

    // What a mode does in Load besides noting it (win, lose or refuse the level there).
    static inline std::function<void(TestMode&)> onLoad;

    // The line is written before the hook runs, so whatever the hook causes, such as a win or a
    // refusal, comes after "A.Load 0" in the trace.
    void Load(int optionIndex) override {
        _option = optionIndex;
        Note(Engine::Format("{0}.Load {1}", _name, optionIndex));
        if (onLoad) onLoad(*this);
    }
    void OnLoaded() override { Note(_name + ".OnLoaded"); }
    // Noted at the call and not after the wait, so the trace shows when closing starts.
    Engine::Task<> AnimateClose() override {
        Note(_name + ".AnimateClose");
        co_await Engine::Frames(closeFrames);
    }
    // The base class does its part of the unloading only after the extra frames, so a test can
    // stretch the time in which the old mode is still there.
    Engine::Task<> UnloadAsync() override {
        Note(_name + ".UnloadAsync");
        co_await Engine::Frames(unloadFrames);
        co_await BaseGameMode::UnloadAsync();
    }
    Engine::Task<> SkipLevel() override {
        Note(_name + ".SkipLevel");
        co_await BaseGameMode::SkipLevel();
    }
    void PauseGamePlay() override { Note(_name + ".Pause"); }
    void ResumeGamePlay() override { Note(_name + ".Resume"); }

    // Opens the base class's own way of ending a level to the tests, so a win here takes the same
    // path as that of any mode that calls Complete.
    void Win() { Complete(); }
    void Lose() { OnDefeat(); }
    // "Test" plus the name gives the scene names registered below, TestA and TestB.
    void Refuse() { RefuseLevel("Test" + _name, "no level in this option"); }
    int Option() const { return _option; }
    const std::string& Name() const { return _name; }

private:
    std::string _name;
    // Stays -1 until Load, which no real option index can be.
    int _option = -1;
};

// Scripted answers in place of the SDK, the connection check and the clock.
class FakeServices : public Tablewise::PageServices {
public:
    // The answers start at "nothing to show": a test that wants an interstitial or a rewarded
    // video has to turn it on.
    bool interstitialAvailable = false;
    // Frames the interstitial holds its callback (0: at once).
    int interstitialFrames = 0;
    bool rewardedLoaded = false;
    // What the rewarded video reports at its end: true for a reward earned, false for none.
    bool rewarded = true;
    int rewardedFrames = 2;
    bool connected = true;
    int connectionFrames = 1;
    int sdkInits = 0;
    // When set, the clock stands still at this time. When empty, it moves with the engine's time.
    std::optional<Clock::time_point> fixedNow;
    std::function<void()> onInitSdk;

    // 56 years of 365 days, or 490560 hours, after the clock's zero. A fixed start keeps results
    // independent of the machine's date.
    static Clock::time_point Epoch() { return Clock::time_point(std::chrono::hours(24 * 365 * 56)); }

    // Answers inside the call itself, so the caller's callback runs before ShowBanner returns.
    void ShowBanner(std::function<void(float)> onShown) override {
        Note("ShowBanner");
        if (onShown) onShown(150);
    }
    bool IsInterstitialAvailable() override { return interstitialAvailable; }
    // Does not look at interstitialAvailable or at ignoreConditions: each call is noted and
    // completes, so the trace shows every request. The callback must hold a function, since it is
    // called without a check.
    void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions) override {
        Note("Interstitial");
        Later(interstitialFrames, std::move(onComplete));
    }
    bool IsRewardedLoaded(bool) override { return rewardedLoaded; }
    void ShowRewardedVideo(std::function<void(bool)> onComplete, const std::string& place) override {
        Note("Rewarded " + place);
        // Copied when the video starts, so changing the field while it plays affects only the next
        // video.
        bool result = rewarded;
        Later(rewardedFrames, [onComplete, result] { onComplete(result); });
    }
    // Progress, level and status go into the line, as in "LevelEvent 100 1 1". The duration is
    // kept apart in lastDuration, because a time in the text would make exact matches depend on
    // frame counts.
    void LogLevelEvent(int progress, int level, Qez::Analytics::Events::LevelStatus status,
                       std::optional<double> seconds) override {
        Note(Engine::Format("LevelEvent {0} {1} {2}", progress, level, static_cast<int>(status)));
        lastDuration = seconds;
    }
    // Counted and noted before the hook, so the hook already sees this call.
    void InitSdk() override {
        ++sdkInits;
        Note("InitSdk");
        if (onInitSdk) onInitSdk();
    }
    // The answer is read after the wait, so a test can change the connection while the check is
    // running.
    Engine::Task<bool> CheckConnection() override {
        Note("CheckConnection");
        co_await Engine::Frames(connectionFrames);
        co_return connected;
    }
    // Only notes the level. Answering false tells the page that no rating request was shown.
    bool TryShowRateUs(int level) override {
        Note(Engine::Format("RateUs {0}", level));
        return false;
    }
    // Follows the engine's time, so intervals measured with it pass as the world is stepped and
    // not as the test runs.
    Clock::time_point Now() override {
        if (fixedNow) return *fixedNow;
        return Epoch() + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(Engine::Time::RealTime()));
    }

    std::optional<double> lastDuration;

private:
    // Nobody awaits the delayed call: the task is let go and finishes by itself as frames are run.
    static void Later(int frames, std::function<void()> action) {
        RunLater(frames, std::make_shared<std::function<void()>>(std::move(action))).Forget();
    }
    // The coroutine keeps its own copy of the shared pointer, so the action stays alive through
    // the wait even after the caller has returned. Being static, it does not touch the services
    // object.
    static Engine::Task<> RunLater(int frames, std::shared_ptr<std::function<void()>> action) {
        co_await Engine::Frames(frames);
        (*action)();
    }
};

struct Entry {
    int mode;
    int option;
};

// An empty entry in levels becomes null in the level list, which lets a test try a broken record.
// The keys of gameData override the constructor's defaults.
struct Options {
    std::vector<std::optional<Entry>> levels;
    nlohmann::json gameData = nlohmann::json::object();
    float interval = 15;
    double engineSplash = 0;
};

// Modes of the test build list: A and B play; C's scene is not in the build; D's scene has no game
// mode; E has no row in the mode table.
constexpr int kModeA = static_cast<int>(GameModes::Fridge);
constexpr int kModeB = static_cast<int>(GameModes::IceCream);
// This mode has a config record, but its scene name is never added to the build list.
constexpr int kModeNotInBuild = static_cast<int>(GameModes::PizzaDelivery);
constexpr int kModeWithoutController = static_cast<int>(GameModes::Waiters);
// Neither a config row nor a config type is set up for this one.
constexpr int kModeUnknown = static_cast<int>(GameModes::Juicer);
// Must equal the number of empty objects in ModeRecord's options: valid indices are 0, 1 and 2.
constexpr int kOptions = 3;

// The options are empty since TestMode uses only the index it is given. Their number still
// matters, as it decides which indices exist.
inline nlohmann::json ModeRecord(int mode, const std::string& scene, const std::string& message) {
    return {{"_gameMode", mode},
            {"_scene", {{"_sceneName", scene}, {"_buildIndex", 0}, {"_assetPath", "Scenes/" + scene}}},
            {"_completeMessage", message},
            {"_options", nlohmann::json::array({nlohmann::json::object(), nlohmann::json::object(),
                                                nlohmann::json::object()})}};
}

class LoopWorld {
public:
    explicit LoopWorld(Options options = {}) : LoopWorld(std::move(options), nullptr) {}

    // Each step of 1/60 second makes frame counts and times convertible: 60 frames are one second.
    LoopWorld(Options options, std::function<void()> beforeBoot) : world(1.0 / 60.0) {
        // Leftovers of an earlier world go first, so counts begin at zero and no old hook runs in
        // the new one.
        Trace().clear();
        TestMode::closeFrames = 2;
        TestMode::unloadFrames = 2;
        TestMode::onLoad = nullptr;
        auto data = std::make_shared<Vorlane::UI::TextData>();
        data->Fonts.push_back(Engine::FakeFont::Create(10, 12, 8));
        Vorlane::UI::TextData::SetInstance(data);
        // The instance is replaced before the boot, so the pages find the scripted services from
        // their first call on.
        services = std::make_shared<FakeServices>();
        Tablewise::PageServices::SetInstance(services);
        remote = std::make_shared<Engine::ScriptedRemoteConfig>();
        Engine::RemoteConfig::SetInstance(remote);
        Engine::SplashScreen::SetDuration(options.engineSplash);

        nlohmann::json levels = nlohmann::json::array();
        for (const auto& e : options.levels)
            levels.push_back(e ? nlohmann::json{{"Mode", e->mode}, {"OptionIndex", e->option}}
                               : nlohmann::json());
        Engine::Resources::SetJson("LevelsConfig/SceneLoader", {{"_modesSequence", levels}});
        // Equal bounds make the pay fixed: each win brings exactly 5 customers. The intro label,
        // connection check and difficulty window are off, so a test switches on only what it looks
        // at.
        nlohmann::json game = {{"CustomerData", {{"MinValue", 5}, {"MaxValue", 5}}},
                               {"AdsPlace", 0},
                               {"IntroLabelDisplay", false},
                               {"ShowInternetConnection", false},
                               {"DifficultyWindowData", {{"Display", false}, {"Message", "Harder now"}}}};
        // Replaces top-level keys as a whole and does not merge inside them. Passing
        // {"CustomerData": {"MinValue": 1}} would leave no MaxValue.
        game.update(options.gameData);
        Engine::Resources::SetJson("Config/GameConfig",
                                   {{"_gameData", game}, {"_interstitialIntervalSeconds", options.interval}});
        Engine::Resources::SetJson("Test/Modes/A", ModeRecord(kModeA, "TestA", "Well done A"));
        Engine::Resources::SetJson("Test/Modes/B", ModeRecord(kModeB, "TestB", "Well done B"));
        Engine::Resources::SetJson("Test/Modes/C", ModeRecord(kModeNotInBuild, "NotInBuild", "C"));
        Engine::Resources::SetJson("Test/Modes/D", ModeRecord(kModeWithoutController, "TestEmpty", "D"));
        Engine::Resources::SetJson("LevelsConfig/GameModeConfigs",
                                   {{"_list",
                                     {{{"GameMode", kModeA}, {"Config", "Test/Modes/A"}},
                                      {{"GameMode", kModeB}, {"Config", "Test/Modes/B"}},
                                      {{"GameMode", kModeNotInBuild}, {"Config", "Test/Modes/C"}},
                                      {{"GameMode", kModeWithoutController}, {"Config", "Test/Modes/D"}}}}});
        for (GameModes mode :
             {GameModes::Fridge, GameModes::IceCream, GameModes::PizzaDelivery, GameModes::Waiters})
            Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::DefaultGameModeConfig>(mode);

        // All start-up hooks have to be registered before Boot, which is when the engine starts.
        Vorlane::RegisterCoreStartupHooks();
        Vorlane::UI::RegisterUiStartupHooks();
        Tablewise::RegisterViewStartupHooks();
        Tablewise::GameScreens::RegisterStartupHooks();
        Tablewise::GameScreens::Register();
        // The builder runs when the scene is loaded, so each load creates a fresh TestMode.
        Engine::SceneManager::AddToBuild("TestA", "Scenes/TestA", [](Engine::Scene) { BuildMode("A"); });
        Engine::SceneManager::AddToBuild("TestB", "Scenes/TestB", [](Engine::Scene) { BuildMode("B"); });
        // The scene loads and has an object in it, but no game mode to be found.
        Engine::SceneManager::AddToBuild("TestEmpty", "Scenes/TestEmpty",
                                         [](Engine::Scene) { Engine::GameObject::Create("Nothing"); });
        RegisterViews();
        // Runs last, so it can override anything set above and write saves before the game reads
        // them.
        if (beforeBoot) beforeBoot();
    }

    // The engine starts at the splash, as the game does.
    void Boot() { Engine::Boot(); }
    // Boots and runs until the gameplay page has finished opening.
    bool BootToGamePlay(int maxFrames = 1200) {
        Boot();
        // The default limit of 1200 frames is 20 seconds of game time. Running out gives false, so
        // callers must check the result before they use the page.
        return world.RunUntil([] { return Vorlane::UI::BasePage::IsOpened<GamePlayPage>(); }, maxFrames);
    }

    GamePlayPage* Page() const { return Vorlane::UI::BasePage::GetPage<GamePlayPage>(); }
    // Null without a page, without a mode or for a mode of another type. The object belongs to the
    // level in play, so ask again after each change of level.
    TestMode* Mode() const { return Page() ? dynamic_cast<TestMode*>(Page()->CurrentGameMode()) : nullptr; }
    bool Playing() const { return Page() && Page()->State() == GamePlayPage::LevelState::Playing; }
    // 600 frames are 10 seconds of game time. It returns true at once if a level is already being
    // played.
    bool RunUntilPlaying(int maxFrames = 600) {
        return world.RunUntil([this] { return Playing(); }, maxFrames);
    }
    // Wins the level in play and runs until the next one plays.
    bool WinAndWait(int maxFrames = 900) {
        if (!Mode()) return false;
        Mode()->Win();
        // Lets the page act on the win first. Without this frame the wait could still find the won
        // level in the Playing state and stop there.
        world.RunFrame();
        return RunUntilPlaying(maxFrames);
    }

    // The screen point of an object, through the highest camera that draws its layer.
    static Engine::Vector2 ScreenPointOf(Engine::GameObject* go) {
        // Each match replaces the one before, so the last in depth order wins. Layer 5, for
        // example, is tested with the bit 1 << 5 = 32. Some camera must draw the object's layer,
        // because the result is used without a check.
        Engine::Camera* camera = nullptr;
        for (Engine::Camera* c : Engine::Camera::ByDepth())
            if (c->CullingMask() & (1u << go->Layer())) camera = c;
        Engine::Vector3 p = camera->WorldToScreen(go->GetTransform()->Position());
        return {p.x, p.y};
    }
    // Down, then up a frame later, as a finger does.
    void Tap(Engine::Vector2 point) {
        // Two frames after the press and two after the release, 4 in all, so each state is sampled
        // before the next change. Tests that tap during a timed wait have to count them.
        Engine::Input::Script().Press(point);
        world.RunFrames(2);
        Engine::Input::Script().Release(point);
        world.RunFrames(2);
    }

    // Entries of the trace that start with one of the prefixes, in order.
    static std::vector<std::string> TraceOf(const std::vector<std::string>& prefixes) {
        // A search that may match only at position 0 works as a "starts with" test. Leaving the
        // inner loop at the first hit keeps a line that fits two prefixes from being listed twice.
        std::vector<std::string> out;
        for (const auto& line : Trace())
            for (const auto& p : prefixes)
                if (line.rfind(p, 0) == 0) {
                    out.push_back(line);
                    break;
                }
        return out;
    }
    // Compares whole lines, unlike TraceOf: "LevelEvent" counts nothing when the line is
    // "LevelEvent 100 1 1".
    static size_t CountOf(const std::string& line) {
        size_t n = 0;
        for (const auto& l : Trace()) n += l == line;
        return n;
    }

    // Declared first, so it is built before the constructor's body uses the engine and destroyed
    // after the two pointers below.
    Engine::Testing::TestWorld world;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<Engine::ScriptedRemoteConfig> remote;

private:
    // The name passes through AddComponent to TestMode's constructor.
    static void BuildMode(const std::string& name) {
        Engine::GameObject::Create("Mode " + name)->AddComponent<TestMode>(name);
    }

    static void RegisterViews() {
        using namespace Vorlane::UI;
        // Every view's opening and closing goes into the trace, with its text.
        auto text = [](const ViewParamPtr& param) {
            // The first key present wins, TaskText before message. The leading space belongs to
            // the text, so a view without either reads just "SettingsPopup.Open".
            for (const char* key : {"TaskText", "message"})
                if (param && param->ContainsKey(key)) return " " + param->Get<std::string>(key);
            return std::string();
        };
        // Hooked to the end of the opening and closing, so a line means that the view has fully
        // arrived or gone. Tests wait on these lines before they act.
        BasePopup::OpenComplete() +=
            [text](BasePopup* p) { Note(p->TypeShortName() + ".Open" + text(p->Param())); };
        BasePopup::CloseComplete() += [](BasePopup* p) { Note(p->TypeShortName() + ".Closed"); };
        BaseMessageBox::OpenComplete() +=
            [text](BaseMessageBox* b) { Note(b->TypeShortName() + ".Open" + text(b->Param())); };
        BaseMessageBox::CloseComplete() += [](BaseMessageBox* b) { Note(b->TypeShortName() + ".Closed"); };
    }
};

}  // namespace LoopTest
