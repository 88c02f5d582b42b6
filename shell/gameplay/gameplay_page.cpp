/*
 * Carries the gameplay page from level to level: load, play, end, unload, load again.
 * LoadPlayableLevel sets _state to Loading, StartLevel to Playing, and BeginEnding lets one caller
 * turn Playing into Ending, so of a win, a defeat, a restart and a skip only the first starts its
 * flow. Wins and skips store the next level number before celebrating; defeats and restarts keep
 * the number and load the level again. The flows are coroutines that share the current mode,
 * config and scene, which UnloadLevel clears before LoadNextLevel fills them. A screenshot of the
 * old level covers the change.
 */
#include "shell/gameplay/gameplay_page.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>

#include "core/scenes/scenes.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tweens.h"
#include "shell/config/game_config.h"
#include "shell/config/game_mode_configs.h"
#include "shell/gameplay/bubble_view_controller.h"
#include "shell/gameplay/debug_panel.h"
#include "shell/gameplay/intro_label.h"
#include "shell/gameplay/page_services.h"
#include "shell/modes/base_game_mode.h"
#include "shell/modes/base_game_mode_config.h"
#include "shell/save/player_controller.h"
#include "shell/save/settings.h"
#include "shell/services/vibration_manager.h"
#include "shell/views/blocker_manager.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/message_boxes/internet_check_message_box.h"
#include "shell/views/popups/defeat_popup.h"
#include "shell/views/popups/settings_popup.h"
#include "shell/views/popups/victory_popup.h"
#include "shell/widgets/buttons.h"
#include "ui/text/text.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_popup.h"

using Tablewise::BaseGameMode;
using Tablewise::PageServices;
using Tablewise::Settings;
using Vorlane::UI::BaseMessageBox;
using Vorlane::UI::BasePopup;
using Vorlane::UI::ViewParam;
using Vorlane::UI::ViewType;

namespace {

// A view whose template did not load is logged and not waited for.
template <class T>
bool Registered() {
    if (Vorlane::UI::View::IsRegistered(typeid(T))) return true;
    Engine::Log::Error(Engine::Format("[GamePlayPage] {0} is not registered; not waiting for it.",
                                      ViewType::Of<T>().shortName));
    return false;
}

// The flag is shared with the view's callback, so it stays valid whichever of the two, the
// callback or this wait, is dropped first.
Engine::Task<> WaitFor(std::shared_ptr<bool> done) {
    auto finished = Engine::WaitUntil([done] { return *done; });
    co_await finished;
}

Engine::Task<> WaitForNoMessageBox() {
    auto none = Engine::WaitUntil([] { return !BaseMessageBox::IsCloseValid(); });
    co_await none;
}

Engine::Task<> Wait(double seconds) {
    co_await Engine::Delay(seconds);
}

double SecondsBetween(PageServices::Clock::time_point from, PageServices::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The level after `number`; a save at the largest number stays there.
std::int32_t After(std::int32_t number) {
    return number == std::numeric_limits<std::int32_t>::max() ? number : number + 1;
}

}  // namespace

GamePlayPage::GamePlayPage(Parts parts)
    : _restartButton(parts.restartButton),
      _settingsButton(parts.settingsButton),
      _confettiFx(parts.confettiFx),
      _levelText(parts.levelText),
      _skipButton(parts.skipButton),
      _introLabel(parts.introLabel),
      _crossSceneSprite(parts.crossSceneSprite) {}

void GamePlayPage::OnViewCreate() {
    Page::OnViewCreate();
    if (auto* label = _introLabel.Get()) label->Hide();
    if (auto* button = _restartButton.Get()) _restartToken = button->Click += [this] { OnRestartClicked(); };
    if (auto* button = _settingsButton.Get())
        _settingsToken = button->Click += [this] { OnSettingsClicked(); };
    PageServices::Instance().ShowBanner([](float) { Engine::Log::Info("OnBannerShowed"); });
    if (auto* button = _skipButton.Get()) _skipToken = button->Click += [this] { OnSkipClicked(); };
    _bubbleViewController = std::make_unique<Tablewise::BubbleViewController>();
    _adsPlace = Tablewise::GameConfig::Instance().GameData()->AdsPlace;
    // WonFlow offers an interstitial at one of these two places only, so an unknown number would
    // match neither and no ad would be offered there.
    if (_adsPlace != Tablewise::AdsPlace::Default && _adsPlace != Tablewise::AdsPlace::BetweenLevels) {
        Engine::Log::Warning(Engine::Format("[GamePlayPage] Unknown AdsPlace {0}; the default place is used.",
                                            static_cast<std::int32_t>(_adsPlace)));
        _adsPlace = Tablewise::AdsPlace::Default;
    }
}

void GamePlayPage::OnCloseStart() {
    Page::OnCloseStart();
    // Clear also drops the controller's reference to the view, so a flow still running can call
    // Show or Hide on the controller without touching a bubble given back to the recycler.
    if (_bubbleViewController) _bubbleViewController->Clear();
}

// unique_ptr needs the complete BubbleViewController to destroy it, and this file has it through
// its include.
GamePlayPage::~GamePlayPage() = default;

BaseGameMode* GamePlayPage::CurrentGameMode() const {
    return _currentGameMode.Get();
}

// ---- choosing and loading a level

std::optional<GamePlayPage::Playable> GamePlayPage::FindPlayableEntry(int levelIndex) {
    const auto& list = Tablewise::SceneLoader::Instance().GameModes();
    // An index outside the list and an empty entry end up the same: no info, an error in the log
    // and nothing to play.
    _currentGameModeInfo = levelIndex >= 0 && levelIndex < static_cast<int>(list.size())
                               ? list[static_cast<size_t>(levelIndex)]
                               : std::nullopt;
    if (!_currentGameModeInfo) {
        Engine::Log::Error(Engine::Format("[GamePlayPage] Scene with index {0} not found!", levelIndex));
        return std::nullopt;
    }
    const Tablewise::SceneLoader::Model entry = *_currentGameModeInfo;
    auto config = Tablewise::GameModeConfigs::PlayableConfig(entry.Mode, entry.OptionIndex);
    // No config means the entry cannot be played, and LoadPlayableLevel goes on to the next
    // number.
    if (!config) return std::nullopt;
    return Playable{entry, std::move(config)};
}

// Tries entries from the saved level number on, at most as many as the list holds, and saves each
// number it moves to. If levels 5 and 6 cannot be played and 7 can, 7 is the saved number
// afterwards. On success the state stays Loading until StartLevel.
Engine::Task<bool> GamePlayPage::LoadPlayableLevel() {
    _state = LevelState::Loading;
    const int count = Tablewise::SceneLoader::Count();
    if (count == 0) {
        Engine::Log::Error("[GamePlayPage] The level list is empty; no level to play.");
        _state = LevelState::None;
        co_return false;
    }
    const std::int32_t first = Settings::CurrentLevelNumber();
    for (int tries = 0; tries < count; ++tries) {
        const int index = Settings::CurrentLevelIndex();
        if (auto playable = FindPlayableEntry(index)) {
            Vorlane::SceneManagement::SceneReference scene = playable->config->Scene();
            Engine::Ref<BaseGameMode> mode;
            // A scene that fails to load counts as one unplayable entry; mode stays empty and the
            // search goes on.
            try {
                mode = co_await Vorlane::SceneManagement::Scenes::Load<BaseGameMode>(scene);
            } catch (const std::exception& error) {
                Engine::Log::Error(Engine::Format("[GamePlayPage] {0}", error.what()));
            }
            if (mode) mode->Load(playable->entry.OptionIndex);
            if (mode && !mode->IsRefused()) {
                // Set only once the mode has accepted its level, so these members never describe a
                // refused one.
                _currentGameMode = mode;
                _currentConfig = playable->config;
                _currentScene = scene;
                SetDayLabel();
                co_return true;
            }
            // A refused level has logged its own reason.
            if (!mode)
                Engine::Log::Error(Engine::Format("[GamePlayPage] Scene {0} has no game mode; it is skipped.",
                                                  scene.SceneName()));
            if (mode) co_await mode->UnloadAsync();
            // The scene may be missing altogether after a failed load, hence the test before
            // unloading it.
            if (scene.Scene().IsValid()) co_await Vorlane::SceneManagement::Scenes::Unload(scene);
        }
        Settings::SetCurrentLevelNumber(After(Settings::CurrentLevelNumber()));
    }
    // Nothing was played: the pass counts no level as passed over.
    Settings::SetCurrentLevelNumber(first);
    Engine::Log::Error("[GamePlayPage] No entry of the level list can be played; no level is loaded.");
    _state = LevelState::None;
    co_return false;
}

void GamePlayPage::SetDayLabel() {
    // The label counts from one: level number 0 is shown as 1.
    if (auto* text = _levelText.Get())
        text->SetValue(Engine::Format(kDayFormat, After(Settings::CurrentLevelNumber())));
}

void GamePlayPage::PlayAnimationOpen(Vorlane::UI::View* previousView) {
    // This hook cannot wait, so the flow is started and let go; it reports its own end through
    // CompleteAnimationOpen.
    OpenFirstLevel(Engine::Ref<Vorlane::UI::View>(previousView)).Forget();
}

Engine::Task<> GamePlayPage::OpenFirstLevel(Engine::Ref<Vorlane::UI::View> previousView) {
    if (auto* picture = _crossSceneSprite.Get()) {
        Engine::Vector3 p = picture->GetTransform()->LocalPosition();
        picture->GetTransform()->SetLocalPosition({p.x, p.y, -20});
    }
    bool loaded = co_await LoadPlayableLevel();
    // The previous view stays in place until loading is over, then is moved far off. It is held by
    // a Ref because it may be gone by then.
    if (auto* previous = previousView.Get()) {
        Engine::Vector3 p = previous->Position();
        previous->SetPosition({1000, 1000, p.z});
        Engine::Vector3 own = Position();
        SetPosition({0, 0, own.z});
    }
    if (loaded) {
        co_await Engine::WhenAll(PlayIntroLabel(), PlayCrossFade());
    } else {
        SetDayLabel();
    }
    HideCrossFade();
    if (auto* picture = _crossSceneSprite.Get()) {
        Engine::Vector3 p = picture->GetTransform()->LocalPosition();
        picture->GetTransform()->SetLocalPosition({p.x, p.y, 1});
    }
    if (loaded) StartLevel();
    // Called even when no level was loaded, since the opening would otherwise never be reported as
    // finished.
    CompleteAnimationOpen();
    NoticeUnsavedRun();
}

Engine::Task<> GamePlayPage::LoadNextLevel() {
    bool loaded = co_await LoadPlayableLevel();
    // Closed only now, so the victory popup stays up while the old level is unloaded and the next
    // one loads.
    if (BasePopup::IsOpen<VictoryPopup>()) BasePopup::Close(ViewType::Of<VictoryPopup>());
    if (!loaded) {
        SetDayLabel();
        HideCrossFade();
        co_return;
    }
    // All three run together and the slowest decides. Waiting for message boxes keeps a level from
    // starting behind an open one, such as the rate-us prompt.
    co_await Engine::WhenAll(PlayIntroLabel(), PlayCrossFade(), WaitForNoMessageBox());
    HideCrossFade();
    StartLevel();
}

void GamePlayPage::StartLevel() {
    BaseGameMode* mode = _currentGameMode.Get();
    // The waits before this call leave time for the mode to be destroyed, so it is looked up
    // again.
    if (!mode) {
        _state = LevelState::None;
        return;
    }
    _levelStartTime = PageServices::Instance().Now();
    mode->OnLoaded();
    _completedToken = mode->Completed += [this] { OnCompleted(); };
    _defeatToken = mode->Defeat += [this] { OnDefeat(); };
    if (_bubbleViewController) _bubbleViewController->Show();
    // Has to come before the two checks below, because BeginEnding turns away an end that arrives
    // in any state but Playing.
    _state = LevelState::Playing;
    // A mode that takes input from Load may have ended before anyone listened.
    if (mode->IsCompleted())
        OnCompleted();
    else if (mode->IsDefeat())
        OnDefeat();
}

Engine::Task<> GamePlayPage::PlayIntroLabel() {
    if (!Tablewise::GameConfig::Instance().GameData()->IntroLabelDisplay || !_currentConfig) co_return;
    const std::string& text = _currentConfig->IntroLabel();
    Tablewise::IntroLabel* label = _introLabel.Get();
    if (text.empty() || !label) co_return;
    Engine::Sequence sequence = label->Show(text);
    // The label is hidden when its sequence ends even if nobody waits for it, so the callback must
    // hold its own Ref.
    Engine::Ref<Tablewise::IntroLabel> kept(label);
    sequence.OnComplete([kept] {
        if (kept) kept->Hide();
    });
    // Only a config that asks for it holds up the start of the level; otherwise the label plays on
    // while the level begins.
    if (_currentConfig->WaitingHideIntroLabel()) co_await sequence.Completion();
}

Engine::Task<> GamePlayPage::PlayCrossFade() {
    Engine::SpriteRenderer* picture = _crossSceneSprite.Get();
    if (!picture) co_return;
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.AppendInterval(0.25f)
        .Join(Engine::Tweens::Fade(picture, 0, kCrossFadeDuration))
        .Join(Engine::Tweens::Scale(picture->GetTransform(), kCrossFadeScale, kCrossFadeDuration))
        .SetTarget(this);
    // Waited for so that the callers' HideCrossFade does not cut the fade short.
    co_await sequence.Completion();
}

void GamePlayPage::HideCrossFade() {
    if (auto* picture = _crossSceneSprite.Get()) picture->GetGameObject()->SetActive(false);
}

Engine::Task<> GamePlayPage::UnloadLevel() {
    // A copy, because the member is cleared further down while the handlers still have to be taken
    // off this mode.
    Engine::Ref<BaseGameMode> mode = _currentGameMode;
    if (mode) co_await mode->UnloadAsync();
    if (auto* label = _introLabel.Get()) label->Hide();
    if (_bubbleViewController) _bubbleViewController->Hide(true);
    if (mode) {
        mode->Completed -= _completedToken;
        mode->Defeat -= _defeatToken;
    }
    // Taken while the old scene is still loaded, so there is something to draw; the picture then
    // covers the page until the next level fades in.
    TakeScreenshot();
    // The members are cleared before the last wait, so code that looks at the page during the
    // scene's unloading finds no current level.
    const Vorlane::SceneManagement::SceneReference scene = _currentScene;
    _currentGameMode = {};
    _currentConfig.reset();
    _currentScene = {};
    if (!scene.SceneName().empty() && scene.Scene().IsValid())
        co_await Vorlane::SceneManagement::Scenes::Unload(scene);
}

void GamePlayPage::TakeScreenshot() {
    Engine::SpriteRenderer* picture = _crossSceneSprite.Get();
    Engine::Camera* camera = Engine::Camera::Main();
    if (!picture || !camera) return;
    const Engine::Rect rect = camera->PixelRect();
    // At least one pixel each way, as a texture cannot have a size of zero.
    const int width = std::max(1, static_cast<int>(rect.width));
    const int height = std::max(1, static_cast<int>(rect.height));
    // A camera that draws into a texture of its own is not on the screen; the old picture stays.
    if (camera->TargetTexture()) return;
    auto target = Engine::RenderTexture::GetTemporary(width, height, 32);
    camera->SetTargetTexture(target);
    Engine::Graphics::DrawCamera(*camera);
    // The camera goes back to the screen after one draw. With the target left on it, later frames
    // would miss the screen and the next screenshot would stop at the check above.
    camera->SetTargetTexture(nullptr);
    auto shot = Engine::Texture2D::Create(width, height);
    // The pixels are copied into a texture of the page's own before the temporary target is given
    // back for reuse.
    Engine::Graphics::Backend().ReadPixels(target.get(), Engine::Rect(0, 0, float(width), float(height)),
                                           *shot, 0, 0);
    shot->Apply();
    Engine::RenderTexture::ReleaseTemporary(target);
    // As many pixels to the unit as the page's picture had, so the shot covers what the old one did.
    const float pixelsPerUnit = picture->GetSprite()
                                    ? picture->GetSprite()->PixelsPerUnit() * width /
                                          std::max(1.0f, picture->GetSprite()->GetRect().width)
                                    : 100.0f;
    picture->SetSprite(Engine::Sprite::Create(shot, Engine::Rect(0, 0, float(width), float(height)),
                                              {0.5f, 0.5f}, pixelsPerUnit));
    // The last cross-fade left the picture at alpha 0, so it is made opaque again before it is
    // shown.
    picture->SetColor(Engine::Color(1, 1, 1, 1));
    picture->GetGameObject()->SetActive(true);
}

// ---- the end of a level

bool GamePlayPage::BeginEnding() {
    // The first caller gets true and owns the ending. Later ones, such as a restart tap just after
    // a win, get false and must do nothing.
    if (_state != LevelState::Playing) return false;
    _state = LevelState::Ending;
    return true;
}

void GamePlayPage::OnCompleted() {
    if (!BeginEnding()) return;
    WonFlow().Forget();
}

void GamePlayPage::OnDefeat() {
    if (!BeginEnding()) return;
    LostFlow().Forget();
}

void GamePlayPage::OnRestartClicked() {
    if (!BeginEnding()) return;
    // Only a tap on the button offers an ad; RestartLevel, called from code, goes straight to the
    // restart.
    OfferInterstitial();
    RestartCore().Forget();
}

Engine::Task<> GamePlayPage::RestartLevel() {
    if (!BeginEnding()) {
        Engine::Log::Warning("[GamePlayPage] RestartLevel while no level is playing; ignored.");
        co_return;
    }
    co_await RestartCore();
}

void GamePlayPage::OnSettingsClicked() {
    BaseGameMode* mode = _currentGameMode.Get();
    if (_state != LevelState::Playing || !mode || !Registered<SettingsPopup>()) return;
    mode->PauseGamePlay();
    auto bag = std::make_shared<ViewParam>();
    // Resuming hangs on the popup's closing and holds the mode by a Ref, since that mode may be
    // gone when the popup closes.
    bag->Close = Vorlane::UI::ViewAction(mode, [kept = Engine::Ref<BaseGameMode>(mode)] {
        if (kept) kept->ResumeGamePlay();
    });
    Vorlane::UI::PopupManager::Open<SettingsPopup>(bag, false);
}

void GamePlayPage::OnSkipClicked() {
    BaseGameMode* mode = _currentGameMode.Get();
    if (_state != LevelState::Playing || (mode && (mode->IsCompleted() || mode->IsDefeat()))) return;
    // One skip at a time: taps while its check or its video runs start nothing more.
    if (_skipInProgress) return;
    // Set before SkipVideo first waits, so a second tap during the connection check finds it. It
    // is cleared when no video is ready or when the video's callback comes.
    _skipInProgress = true;
    SkipVideo().Forget();
}

Engine::Task<> GamePlayPage::SkipVideo() {
    co_await CheckConnection();
    auto& services = PageServices::Instance();
    if (!services.IsRewardedLoaded(false)) {
        _skipInProgress = false;
        co_return;
    }
    // The game stands still during the video. The callback restores the time scale before it looks
    // at the page, so time runs again even if the page is gone.
    Engine::Time::SetTimeScale(0);
    Engine::Ref<GamePlayPage> page(this);
    services.ShowRewardedVideo(
        [page](bool rewarded) {
            Engine::Time::SetTimeScale(1);
            if (!page) return;
            page->_skipInProgress = false;
            if (rewarded) page->OnSkipRewarded();
        },
        "SkipLevel");
}

void GamePlayPage::OnSkipRewarded() {
    // The level may have ended while the video played.
    BaseGameMode* mode = _currentGameMode.Get();
    // BeginEnding comes last, so that when an earlier test fails the state stays as it was and the
    // mode's own end can still start its flow.
    if (!mode || mode->IsCompleted() || mode->IsDefeat() || !BeginEnding()) return;
    SkippedFlow().Forget();
}

void GamePlayPage::StoreAdvance() {
    // Settings already hold the next level from here on, so the report and the harder-levels
    // notice work from this copy of the number that ended.
    _endedLevelNumber = Settings::CurrentLevelNumber();
    Settings::SetCurrentLevelNumber(After(_endedLevelNumber));
}

std::int32_t GamePlayPage::EndedLevelIndex() const {
    return Settings::LevelIndexOf(_endedLevelNumber);
}

Engine::Task<> GamePlayPage::WonFlow() {
    // Stored before anything is paid, so a process killed during the celebration resumes at the next
    // level and never pays this one twice.
    StoreAdvance();
    // A level can be won behind the settings popup. The flow waits until no popup is open or
    // queued before it opens its own.
    if (BasePopup::IsOpen<SettingsPopup>()) {
        auto closed =
            Engine::WaitUntil([] { return BasePopup::IsStackEmpty() && BasePopup::WaitingCount() == 0; });
        co_await closed;
    }
    co_await CheckConnection();
    ReportLevelEnd();
    // The interstitial comes either before the celebration or after it. OnViewCreate has narrowed
    // the place to these two values, so exactly one of the two offers is made.
    if (_adsPlace == Tablewise::AdsPlace::Default) OfferInterstitial();
    co_await Celebrate();
    if (_adsPlace == Tablewise::AdsPlace::BetweenLevels) OfferInterstitial();
    co_await FinishAndLoadNext();
}

Engine::Task<> GamePlayPage::SkippedFlow() {
    StoreAdvance();
    Engine::Log::Warning("Skip video");
    // The mode finishes its own skip before the level is reported and celebrated. Unlike WonFlow,
    // this path offers no interstitial.
    if (Engine::Ref<BaseGameMode> mode = _currentGameMode) co_await mode->SkipLevel();
    ReportLevelEnd();
    co_await Celebrate();
    co_await FinishAndLoadNext();
}

Engine::Task<> GamePlayPage::DebuggingLevelSkip() {
    if (!BeginEnding()) co_return;
    co_await SkippedFlow();
}

void GamePlayPage::ReportLevelEnd() {
    auto& services = PageServices::Instance();
    // The index counts from zero, so the first entry is passed as 1.
    services.TryShowRateUs(EndedLevelIndex() + 1);
    // The level is reported by the number the day label showed: stored number 4 goes out as 5.
    services.LogLevelEvent(100, After(_endedLevelNumber),
                           Qez::Analytics::Events::LevelStatus::Success,
                           SecondsBetween(_levelStartTime, services.Now()));
}

Engine::Task<> GamePlayPage::Celebrate() {
    // Goes up here and comes down for good at the end of FinishAndLoadNext, so taps stay out
    // during the whole passage between levels.
    Vorlane::UI::BlockerManager::Show();
    Tablewise::PlayerController::AddRandomCustomers();
    Tablewise::VibrationManager::Vibrate(Vorlane::HapticType::Success, false);
    double confettiDelay = 0;
    if (Engine::ParticleSystem* confetti = _confettiFx.Get()) {
        confetti->Play();
        // The flow waits as long as a particle's start lifetime; without confetti this part of the
        // wait is zero.
        confettiDelay = confetti->Main().startLifetime.Multiplier();
    }
    Engine::Ref<BaseGameMode> mode = _currentGameMode;
    // With no mode, a finished task takes the place of the closing animation, so the wait below
    // always has three parts.
    Engine::Task<> close = mode ? mode->AnimateClose() : Engine::CompletedTask();
    if (BaseMessageBox::IsCloseValid()) UnblockWhileMessageBoxOpen(Engine::Ref<GamePlayPage>(this)).Forget();
    // Goes on when the slowest part is done, which is often the player's own answer to the victory
    // popup.
    co_await Engine::WhenAll(std::move(close), Wait(confettiDelay), ShowVictoryPopup());
}

Engine::Task<> GamePlayPage::UnblockWhileMessageBoxOpen(Engine::Ref<GamePlayPage> page) {
    // The rate-us prompt opens just before the blocker goes up, and the blocker stands in front of the
    // message-box layer: it comes down while a box is open (the box's own surroundings keep taps
    // out), and goes up again only for a flow still ending, since the next level's start takes it
    // down for good.
    Vorlane::UI::BlockerManager::Hide();
    co_await WaitForNoMessageBox();
    if (page && page->_state == LevelState::Ending) Vorlane::UI::BlockerManager::Show();
}

Engine::Task<> GamePlayPage::FinishAndLoadNext() {
    // The notice comes first because it may close the victory popup and show a box of its own,
    // which should happen before the level is taken away.
    co_await HarderLevelsNotice();
    co_await UnloadLevel();
    co_await LoadNextLevel();
    Vorlane::UI::BlockerManager::Hide();
}

Engine::Task<> GamePlayPage::LostFlow() {
    OfferInterstitial();
    // The level number is not advanced on this path, so RestartCore loads the same level again.
    co_await ShowDefeatPopup();
    co_await RestartCore();
}

Engine::Task<> GamePlayPage::RestartCore() {
    // Up from before the unloading until the new level has started, so no tap reaches a page that
    // is between two levels.
    Vorlane::UI::BlockerManager::Show();
    co_await UnloadLevel();
    co_await LoadNextLevel();
    Vorlane::UI::BlockerManager::Hide();
}

Engine::Task<> GamePlayPage::LoadLevel(int levelNumber) {
    Vorlane::UI::BlockerManager::Show();
    // Works from any state. A level in play is marked as ending first, so a win or defeat that its
    // mode raises while unloading is ignored.
    if (_state == LevelState::Playing) _state = LevelState::Ending;
    co_await UnloadLevel();
    // Negative numbers become 0, the first level.
    Settings::SetCurrentLevelNumber(std::max(0, levelNumber));
    co_await LoadNextLevel();
    Vorlane::UI::BlockerManager::Hide();
}

Engine::Task<> GamePlayPage::DebuggingLevelSelection(int level) {
    // The same steps as LoadLevel, but without putting up the blocker.
    if (_state == LevelState::Playing) _state = LevelState::Ending;
    co_await UnloadLevel();
    Settings::SetCurrentLevelNumber(level);
    co_await LoadNextLevel();
}

// ---- the steps the flows share

Engine::Task<> GamePlayPage::CheckConnection() {
    // While a box is already open a second check returns at once, so a skip tap and a win cannot
    // stack two boxes.
    if (!Tablewise::GameConfig::Instance().GameData()->ShowInternetConnection || _internetMessageBoxIsOpen)
        co_return;
    bool connected = co_await PageServices::Instance().CheckConnection();
    if (connected) co_return;
    // Kept across the wait, so the mode that is resumed is the one that was paused, provided it
    // still exists.
    Engine::Ref<BaseGameMode> mode = _currentGameMode;
    if (mode) mode->PauseGamePlay();
    _internetMessageBoxIsOpen = true;
    auto done = std::make_shared<bool>(false);
    Engine::Ref<GamePlayPage> page(this);
    if (Registered<InternetCheckMessageBox>()) {
        auto bag = std::make_shared<ViewParam>();
        bag->Add(Vorlane::UI::AnimatedMessageBox::IsShowFadeKey, true);
        // Closing the box is enough to let the flow go on; the connection is not checked a second
        // time here.
        bag->Closed = [done, page] {
            if (page) page->_internetMessageBoxIsOpen = false;
            *done = true;
        };
        Vorlane::UI::MessageBoxManager::Open<InternetCheckMessageBox>(bag);
        co_await WaitFor(done);
    }
    // Needed as well as the reset in the callback: without a registered template no box opens and
    // no callback comes.
    _internetMessageBoxIsOpen = false;
    if (mode) mode->ResumeGamePlay();
}

void GamePlayPage::NoticeUnsavedRun() {
    // One unreadable save, of the settings or of the player, is enough to bring up the notice.
    if (Settings::IsWritable() && Tablewise::PlayerController::IsWritable()) return;
    Engine::Log::Warning("[GamePlayPage] A save file could not be read; nothing of this run is saved.");
    if (!Registered<InfoMessageBox>()) return;
    auto bag = std::make_shared<ViewParam>();
    bag->Add(InfoMessageBox::MessageKey, std::string(kUnsavedRunMessage));
    bag->Add(Vorlane::UI::AnimatedMessageBox::IsShowFadeKey, true);
    Vorlane::UI::MessageBoxManager::Open<InfoMessageBox>(bag);
}

void GamePlayPage::OfferInterstitial() {
    auto& services = PageServices::Instance();
    if (!services.IsInterstitialAvailable()) return;
    const auto now = services.Now();
    // The comparison is strict: with an interval of 60 seconds, exactly 60 is still too soon. The
    // page's first ad has no earlier time to compare with and is not held back.
    if (_lastInterstitialTime && !(SecondsBetween(*_lastInterstitialTime, now) >
                                   Tablewise::GameConfig::Instance().InterstitialIntervalSeconds()))
        return;
    Engine::Time::SetTimeScale(0);
    Engine::Ref<GamePlayPage> page(this);
    services.ShowInterstitial(
        [page] {
            // The interval counts from this callback, not from the request. Time is restored below
            // outside the page test, so it runs on even without a page.
            if (page) page->_lastInterstitialTime = PageServices::Instance().Now();
            Engine::Log::Info("OnInterstitialShowed");
            Engine::Time::SetTimeScale(1);
        },
        false);
}

Engine::Task<> GamePlayPage::HarderLevelsNotice() {
    const Tablewise::DifficultyWindowData data = Tablewise::GameConfig::Instance().DifficultyWindowData();
    if (!data.Display) co_return;
    const auto& list = Tablewise::SceneLoader::Instance().GameModes();
    const int i = EndedLevelIndex();
    const int n = static_cast<int>(list.size());
    // At the end of the list the mark goes back to 0, so the notice can come up again on the next
    // round.
    if (i + 1 == n) Settings::SetLastMaxOptionNumber(0);
    // Two more entries must follow: in a list of 10, the last index that passes is 7.
    if (!(i + 2 < n)) co_return;
    const auto& next = list[static_cast<size_t>(i + 1)];
    const auto& after = list[static_cast<size_t>(i + 2)];
    const int last = Settings::LastMaxOptionNumber();
    // Both following levels must lie above the mark. With the mark at 1, options 2 and 3 give a
    // notice and move the mark to 2, while options 2 and 1 give none.
    if (!next || !after || next->OptionIndex <= last || after->OptionIndex <= last) co_return;
    Settings::SetLastMaxOptionNumber(next->OptionIndex);
    if (BasePopup::IsOpen<VictoryPopup>()) BasePopup::Close(ViewType::Of<VictoryPopup>());
    // The blocker stands in front of the message-box layer and would take the taps meant for the
    // notice; the ending level keeps the page's buttons out meanwhile.
    Vorlane::UI::BlockerManager::Hide();
    auto done = std::make_shared<bool>(false);
    const std::string message = data.Message;
    auto bag = std::make_shared<ViewParam>();
    bag->Add(InfoMessageBox::MessageKey, message);
    bag->Add(Vorlane::UI::AnimatedMessageBox::IsShowFadeKey, true);
    bag->Closed = [done] { *done = true; };
    if (Registered<InfoMessageBox>()) {
        Vorlane::UI::MessageBoxManager::Open<InfoMessageBox>(bag);
        co_await WaitFor(done);
    }
    // Put back for the unloading and loading that follow; FinishAndLoadNext takes it down at the
    // end.
    Vorlane::UI::BlockerManager::Show();
}

Engine::Task<> GamePlayPage::ShowVictoryPopup() {
    auto done = std::make_shared<bool>(false);
    std::string message = _currentConfig ? _currentConfig->CompleteMessage() : std::string();
    auto bag = std::make_shared<ViewParam>();
    bag->Add(VictoryPopup::TaskTextKey, message);
    // The flow waits for the popup's completed callback, not for its closing, because
    // LoadNextLevel closes the popup only after the next level is loaded.
    bag->Add(VictoryPopup::CompletedKey, std::function<void()>([done] { *done = true; }));
    // Returning here matters: with no popup to call back, the flag would never be set and the flow
    // would wait forever.
    if (!Registered<VictoryPopup>()) co_return;
    Vorlane::UI::PopupManager::Open<VictoryPopup>(bag, false);
    co_await WaitFor(done);
}

Engine::Task<> GamePlayPage::ShowDefeatPopup() {
    Vorlane::UI::BlockerManager::Show();
    auto done = std::make_shared<bool>(false);
    auto bag = std::make_shared<ViewParam>();
    // The blocker covers only the time until the popup is open, then comes down so that its
    // buttons can be tapped. If no popup can open, it stays up until RestartCore lowers it.
    bag->Open = [] { Vorlane::UI::BlockerManager::Hide(); };
    bag->Closed = [done] { *done = true; };
    if (!Registered<DefeatPopup>()) co_return;
    Vorlane::UI::PopupManager::Open<DefeatPopup>(bag, false);
    co_await WaitFor(done);
}
