#pragma once
// Tells that there is no connection; its button checks again and the box closes once connected.
// A check that answers within half a second never shows the spinning indicator.
#include <functional>
#include <vector>

#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "shell/views/view_bases.h"

namespace Engine {
class SpriteRenderer;
}
namespace Vorlane::UI {
class BaseButton;
}

class InternetCheckMessageBox : public Vorlane::UI::AnimatedMessageBox {
public:
    static constexpr float IndicatorDelay = 0.5f;

    InternetCheckMessageBox(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                            Engine::SpriteRenderer* loadingIndicator, Vorlane::UI::BaseButton* okButton);

    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    void OnCloseStart() override;
    // Only the button leaves the box.
    void BackPressed() override {}

    // The check the button runs: Tablewise::ConnectionListener::CheckConnection unless one is set.
    using ConnectionCheck = std::function<Engine::Task<bool>()>;
    void SetConnectionCheck(ConnectionCheck check) { _check = std::move(check); }

    Engine::Task<void> OkButtonOnClick();
    void ShowLoading();
    void HideLoading();

    Engine::SpriteRenderer* LoadingIndicator() const { return _loadingIndicator.Get(); }
    Vorlane::UI::BaseButton* OkButton() const { return _okButton.Get(); }

private:
    Engine::Ref<Engine::SpriteRenderer> _loadingIndicator;
    Engine::Ref<Vorlane::UI::BaseButton> _okButton;
    Engine::Tween _sequence;
    bool _indicatorShown = false;
    ConnectionCheck _check;
};
