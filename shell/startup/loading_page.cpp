/*
 * Takes the player from the opened loading page to the gameplay page. Opening the page starts one
 * routine that sets up the player, then loads views stage by stage, moving the bar between stages.
 * The input blocker is held from open to close, so it covers the whole load. MainSceneLoading is a
 * separate routine that ends by opening this same kind of page.
 */
#include "shell/startup/loading_page.h"

#include "engine/render/sprite_renderer.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/tween/render_tweens.h"
#include "shell/config/remote_config_controller.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/save/player_controller.h"
#include "shell/widgets/progress_bars.h"
#include "ui/recycler/recycler.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_popup.h"

using Vorlane::UI::Blocker;
using Vorlane::UI::LayerManager;

void LoadingPage::OnOpenComplete() {
    Page::OnOpenComplete();
    _blocker = Vorlane::UI::Recycler::Get<Blocker>();
    StartRoutine(Load());
}

void LoadingPage::OnCloseComplete() {
    Page::OnCloseComplete();
    // The reference may have died with its scene, so it is tested before the hide and then cleared
    // either way.
    if (Blocker* blocker = _blocker.Get()) blocker->Hide();
    _blocker = {};
}

void LoadingPage::SetProgress(float value) {
    // Without a live bar the load runs on, only unseen.
    if (auto* bar = _loadingSprite.Get()) bar->SetValue(value);
}

Engine::Routine LoadingPage::Load() {
    Tablewise::PlayerController::Init();
    SetProgress(0);
    if (Blocker* blocker = _blocker.Get()) blocker->Show(LayerManager::MessageBox());
    SetProgress(0.2f);
    co_await Vorlane::UI::Recycler::PrePool();
    co_await Engine::Delay(kStepPause);
    SetProgress(0.4f);
    co_await StartRoutine(Vorlane::UI::PageManager::LoadAll());
    co_await Engine::Delay(kStepPause);
    SetProgress(0.6f);
    co_await StartRoutine(Vorlane::UI::PopupManager::LoadAll());
    co_await Engine::Delay(kStepPause);
    // At most 21 waits of 0.5 s, so 10.5 s in all; after that the load goes on even if the
    // configuration is still starting. With none in progress there is no wait.
    for (int i = 0; i < kRemoteWaits && RemoteConfigController::IsInitInProgress(); ++i)
        co_await Engine::Delay(kRemoteWait);
    SetProgress(0.8f);
    co_await StartRoutine(Vorlane::UI::MessageBoxManager::LoadAll());
    co_await Engine::Delay(kStepPause);
    SetProgress(1.0f);
    co_await Engine::Delay(kStepPause);
    // Comes last, when pages, popups and message boxes have all been loaded.
    Vorlane::UI::PageManager::Open<GamePlayPage>();
}

void MainSceneLoading::OnStart() {
    StartRoutine(Run());
}

Engine::Routine MainSceneLoading::Run() {
    Engine::Time::SetTargetFrameRate(60);
    const double elapsed = Engine::Time::RealTime();
    // A start that reaches this point at 1.5 s waits 2.5 s more; one at 5 s goes straight on.
    if (elapsed < kMinimumSeconds)
        co_await Engine::Delay(kMinimumSeconds - elapsed, Engine::DelayType::RealTime);
    co_await StartRoutine(Vorlane::UI::PageManager::LoadLoadingPage());
    Vorlane::UI::PageManager::OpenLoadingPage();
    if (auto* background = _background.Get()) Engine::Tweens::Fade(background, 0, 0.3f);
    co_await Engine::NextFrame();
}
