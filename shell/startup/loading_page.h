#pragma once
// The loading page: opened once by the splash, it reads the player's file, pre-fills the recycler,
// loads every page, popup and message box behind its progress bar, waits a while for the remote
// configuration and opens the gameplay page.
#include "engine/core/game_object.h"
#include "engine/runtime/routine.h"
#include "shell/views/view_bases.h"
#include "ui/views/base_page.h"

namespace Tablewise {
class ProgressBar;
}

class LoadingPage : public Vorlane::UI::Page, public Vorlane::UI::ILoadingPage {
public:
    static constexpr const char* kTemplatePath = "UI/Page/LoadingPage";
    static constexpr float kStepPause = 0.1f;
    static constexpr float kRemoteWait = 0.5f;
    static constexpr int kRemoteWaits = 21;

    explicit LoadingPage(Tablewise::ProgressBar* loadingSprite = nullptr) : _loadingSprite(loadingSprite) {}

    void OnOpenComplete() override;
    void OnCloseComplete() override;
    void SetProgress(float value);

    Tablewise::ProgressBar* LoadingSprite() const { return _loadingSprite.Get(); }

private:
    Engine::Routine Load();

    Engine::Ref<Tablewise::ProgressBar> _loadingSprite;
    Engine::Ref<Vorlane::UI::Blocker> _blocker;
};

// The framework's main page under the page stack; it does nothing of its own.
class MainPage : public Vorlane::UI::Page, public Vorlane::UI::IMainPage {
public:
    static constexpr const char* kTemplatePath = "UI/Page/MainPage";
    void OnViewCreate() override {}
    void OnOpenStart(Vorlane::UI::ViewParamPtr) override {}
    void OnOpenComplete() override {}
    void OnCloseStart() override {}
    void OnCloseComplete() override {}
};

// A start without the splash: after the first 4 s it brings in the loading page and fades its
// background out. Nothing starts it unless a scene holds it.
class MainSceneLoading : public Engine::Behaviour {
public:
    static constexpr double kMinimumSeconds = 4.0;

    explicit MainSceneLoading(Engine::SpriteRenderer* background = nullptr) : _background(background) {}
    void OnStart() override;

private:
    Engine::Routine Run();

    Engine::Ref<Engine::SpriteRenderer> _background;
};
