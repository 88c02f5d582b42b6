#pragma once
// The one screen on which the game is played, and the owner of the endless level loop: it picks the
// list entry for the saved level number, loads the mode's scene, hands the level to the mode, and
// answers a win, a loss, a skip or a restart. One end flow runs per level: once a level is ending, a
// second end, the restart, skip and settings buttons and the skip reward are ignored until the next
// level has started.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/scenes/scene_reference.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/runtime/task.h"
#include "shell/config/game_data.h"
#include "shell/config/scene_loader.h"
#include "shell/views/view_bases.h"

namespace Engine {
class ParticleSystem;
class SpriteRenderer;
}  // namespace Engine

namespace Vorlane::UI {
class Text;
}

namespace Tablewise {
class BaseGameMode;
class BaseGameModeConfig;
class BubbleViewController;
class Button;
class IntroLabel;
}  // namespace Tablewise

class GamePlayPage : public Vorlane::UI::Page {
public:
    static constexpr const char* kTemplatePath = "UI/Page/GamePlayPage";
    static constexpr const char* kDayFormat = "Day {0}";
    static constexpr float kCrossFadeDuration = 0.75f;
    static constexpr float kCrossFadeScale = 5.0f;
    static constexpr const char* kUnsavedRunMessage =
        "Your saved game could not be read, so nothing from this session will be saved. It is kept as it "
        "was: close the game and start it again to carry on from it.";

    // The parts the page's template authors.
    struct Parts {
        Tablewise::Button* restartButton = nullptr;
        Tablewise::Button* settingsButton = nullptr;
        Engine::ParticleSystem* confettiFx = nullptr;
        Vorlane::UI::Text* levelText = nullptr;
        // The skip button's look follows the rewarded video; the page only hears its clicks.
        Tablewise::Button* skipButton = nullptr;
        Tablewise::IntroLabel* introLabel = nullptr;
        Engine::SpriteRenderer* crossSceneSprite = nullptr;
    };

    // Where a level stands. Only a playing level takes an end flow or a button.
    enum class LevelState { None, Loading, Playing, Ending };

    explicit GamePlayPage(Parts parts);
    ~GamePlayPage() override;

    void OnViewCreate() override;
    // Loads the first level as the page's opening, then completes the opening.
    void PlayAnimationOpen(Vorlane::UI::View* previousView) override;
    void OnCloseStart() override;
    // The back key does nothing here.
    void BackPressed() override {}

    // Shows the blocker, unloads the level and loads the same list index again, hides the blocker.
    // Only a playing level restarts; otherwise the call is ignored with a warning.
    Engine::Task<> RestartLevel();

    // Debug entry points.
    Engine::Task<> LoadLevel(int levelNumber);
    Engine::Task<> DebuggingLevelSelection(int level);
    Engine::Task<> DebuggingLevelSkip();

    Tablewise::BaseGameMode* CurrentGameMode() const;
    // The list entry last looked up.
    const Tablewise::SceneLoader::Entry& CurrentGameModeInfo() const { return _currentGameModeInfo; }
    // The scene the loaded level came from (empty when none is loaded).
    const Vorlane::SceneManagement::SceneReference& CurrentScene() const { return _currentScene; }
    LevelState State() const { return _state; }
    Tablewise::AdsPlace AdsPlace() const { return _adsPlace; }
    Tablewise::BubbleViewController* BubbleViewController() const { return _bubbleViewController.get(); }

    // A playable list entry: the mode's record and the option to load.
    struct Playable {
        Tablewise::SceneLoader::Model entry;
        std::shared_ptr<Tablewise::BaseGameModeConfig> config;
    };
    // The entry at `levelIndex` when it can be played: present, its mode in the mode table, its scene
    // in the build and its option inside the mode's options. Stores the entry looked up.
    std::optional<Playable> FindPlayableEntry(int levelIndex);

private:
    // Loads the level at the saved number's index, or the next playable one (one pass over the list
    // at most; each entry passed over stores the next level number). False when none could be loaded.
    Engine::Task<bool> LoadPlayableLevel();
    Engine::Task<> OpenFirstLevel(Engine::Ref<Vorlane::UI::View> previousView);
    Engine::Task<> LoadNextLevel();
    Engine::Task<> UnloadLevel();
    void StartLevel();
    void SetDayLabel();
    Engine::Task<> PlayIntroLabel();
    Engine::Task<> PlayCrossFade();
    void HideCrossFade();
    void TakeScreenshot();

    void OnCompleted();
    void OnDefeat();
    void OnRestartClicked();
    void OnSettingsClicked();
    void OnSkipClicked();
    void OnSkipRewarded();
    // Marks a playing level as ending; false when it is not playing (the caller then does nothing).
    bool BeginEnding();

    // Stores the next level number as soon as a level's end is decided; the flow that follows works
    // with the number that ended.
    void StoreAdvance();
    std::int32_t EndedLevelIndex() const;
    Engine::Task<> WonFlow();
    Engine::Task<> SkipVideo();
    Engine::Task<> SkippedFlow();
    // The steps the won and skipped flows share after their own start: rate-us and the level event.
    void ReportLevelEnd();
    // From the blocker to the victory popup, together with the mode's closing animation and the
    // confetti delay; `beforeVictory` runs between the level event and the blocker.
    Engine::Task<> Celebrate();
    // Lets a message box open at the celebration's start take taps until it has closed.
    static Engine::Task<> UnblockWhileMessageBoxOpen(Engine::Ref<GamePlayPage> page);
    Engine::Task<> FinishAndLoadNext();
    Engine::Task<> LostFlow();
    Engine::Task<> RestartCore();

    // Once per run, when a save file could not be read: the run is played but not saved.
    void NoticeUnsavedRun();
    Engine::Task<> CheckConnection();
    void OfferInterstitial();
    Engine::Task<> HarderLevelsNotice();
    Engine::Task<> ShowVictoryPopup();
    Engine::Task<> ShowDefeatPopup();

    Engine::Ref<Tablewise::Button> _restartButton;
    Engine::Ref<Tablewise::Button> _settingsButton;
    Engine::Ref<Engine::ParticleSystem> _confettiFx;
    Engine::Ref<Vorlane::UI::Text> _levelText;
    Engine::Ref<Tablewise::Button> _skipButton;
    Engine::Ref<Tablewise::IntroLabel> _introLabel;
    Engine::Ref<Engine::SpriteRenderer> _crossSceneSprite;

    std::chrono::system_clock::time_point _levelStartTime{};
    Tablewise::AdsPlace _adsPlace = Tablewise::AdsPlace::Default;
    // None until an interstitial this page asked for has closed.
    std::optional<std::chrono::system_clock::time_point> _lastInterstitialTime;
    bool _internetMessageBoxIsOpen = false;
    // A skip's connection check or video is under way.
    bool _skipInProgress = false;
    // The level number of the level whose won or skipped flow runs.
    std::int32_t _endedLevelNumber = 0;
    std::unique_ptr<Tablewise::BubbleViewController> _bubbleViewController;

    Engine::Ref<Tablewise::BaseGameMode> _currentGameMode;
    Tablewise::SceneLoader::Entry _currentGameModeInfo;
    // What the loaded level came from, kept so that a changed list never unloads or labels another.
    std::shared_ptr<Tablewise::BaseGameModeConfig> _currentConfig;
    Vorlane::SceneManagement::SceneReference _currentScene;
    LevelState _state = LevelState::None;
    Engine::EventToken _completedToken = 0, _defeatToken = 0;
    Engine::EventToken _restartToken = 0, _settingsToken = 0, _skipToken = 0;
};
