/*
 * Carries the start from the engine's own splash to the loading page. Run does the waiting and
 * loading in order, then lets HandOver go on by itself with the fades and the unloading of the
 * splash scene. The two sprites are held by reference, and a missing one only drops its own fade.
 */
#include "shell/startup/splash_screen.h"

#include "engine/platform/splash_screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/render_tweens.h"
#include "shell/config/remote_config_controller.h"
#include "shell/gameplay/page_services.h"
#include "ui/views/base_page.h"

namespace Vorlane::UI {

namespace {

// Not bound to the splash component: its last step unloads the splash scene with it.
Engine::Task<> HandOver(Engine::Ref<Engine::SpriteRenderer> logo,
                        Engine::Ref<Engine::SpriteRenderer> background) {
    if (logo) co_await Engine::Tweens::Fade(logo.Get(), 0, SplashScreen::kLogoFadeSeconds).Completion();
    PageManager::OpenLoadingPage();
    if (background)
        co_await Engine::Tweens::Fade(background.Get(), 0, SplashScreen::kBackgroundFadeSeconds).Completion();
    co_await Engine::SceneManager::UnloadAsync(SplashScreen::kSceneName);
}

}  // namespace

void SplashScreen::OnStart() {
    StartRoutine(Run());
}

Engine::Routine SplashScreen::Run() {
    RemoteConfigController::Init();
    Engine::Time::SetTargetFrameRate(60);
    while (!Engine::SplashScreen::IsFinished()) co_await Engine::NextFrame();
    const double elapsed = Engine::Time::RealTime();
    // Reaching this point at 1.25 s leaves 0.75 s to wait.
    if (elapsed < kMinimumSeconds)
        co_await Engine::Delay(kMinimumSeconds - elapsed, Engine::DelayType::RealTime);
    // Additive keeps the splash scene loaded, so its logo and background stay up while the main
    // scene and loading page arrive.
    co_await Engine::SceneManager::LoadAsync(kMainSceneName, Engine::LoadSceneMode::Additive);
    // Must finish before HandOver, which opens the page.
    co_await StartRoutine(PageManager::LoadLoadingPage());
    HandOver(_logo, _background).Forget();
    // With both sprites the fades take 1.3 s, so the SDK starts while the logo is still fading.
    co_await Engine::NextFrame();
    Tablewise::PageServices::Instance().InitSdk();
}

}  // namespace Vorlane::UI
