#pragma once
// The loss: a sad face that swings and breathes, and a restart button that closes the popup (the
// gameplay page restarts the level once it has closed).
#include <vector>

#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "shell/views/view_bases.h"

class DefeatPopup : public Vorlane::UI::AnimatedPopup {
public:
    DefeatPopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                Tablewise::Button* resetButton, Engine::Transform* smile);

    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    void ShowSmileAnimation();
    // The back key cannot close it.
    void BackPressed() override {}
    void OnCloseStart() override;

    Tablewise::Button* ResetButton() const { return _resetButton.Get(); }
    Engine::Transform* Smile() const { return _smile.Get(); }

private:
    Engine::Ref<Tablewise::Button> _resetButton;
    Engine::Ref<Engine::Transform> _smile;
    Engine::Vector3 _initRotation{0, 0, 0};
    Engine::Vector3 _initScale{1, 1, 1};
    Engine::Sequence _sequence;
};
