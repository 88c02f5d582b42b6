/*
 * Shows a lost level with a face that pops up and swings, plus a button that leaves the popup.
 * OnViewCreate records the button's authored scale and the face's rotation, and an opening starts
 * again from these, so a run cut short by closing does not carry over into the next one.
 */
#include "shell/views/popups/defeat_popup.h"

#include "engine/tween/tweens.h"
#include "shell/widgets/buttons.h"
#include "ui/views/back_manager.h"

DefeatPopup::DefeatPopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                         Tablewise::Button* resetButton, Engine::Transform* smile)
    : AnimatedPopup(container, std::move(closeAreaButtons)), _resetButton(resetButton), _smile(smile) {}

void DefeatPopup::OnViewCreate() {
    AnimatedPopup::OnViewCreate();
    Engine::Ref<DefeatPopup> self(this);
    if (_resetButton) {
        _resetButton->Click += [self] {
            // BackPressed does nothing here, so the button goes to BackManager directly.
            if (self) Vorlane::UI::BackManager::Back(self.Get());
        };
        _initScale = _resetButton->GetTransform()->LocalScale();
    }
    if (_smile) {
        _initRotation = _smile->LocalEulerAngles();
        _smile->SetLocalScale({0, 0, 1});
    }
}

void DefeatPopup::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    ShowSmileAnimation();
    if (_resetButton) _resetButton->GetTransform()->SetLocalScale(_initScale);
}

void DefeatPopup::ShowSmileAnimation() {
    Engine::Transform* smile = _smile.Get();
    if (!smile) return;
    // The old sequence has to stop before the reset, or it could go on writing over the scale and
    // rotation set here.
    _sequence.Kill();
    smile->SetLocalScale({0, 0, 1});
    smile->SetLocalEulerAngles(_initRotation);
    // The swing aims at the popup's own rotation plus 40 degrees, not the face's: kept as designed.
    const Engine::Vector3 swing = GetTransform()->EulerAngles() + Engine::Vector3(0, 0, 40);
    // The face grows to 0.8 in 0.3 seconds. Then rotation and scale run side by side in four yoyo
    // legs of 0.35 seconds, 1.4 in total, and end where they began.
    _sequence = Engine::Tweens::NewSequence()
                    .Append(Engine::Tweens::Scale(smile, 0.8f, 0.3f).SetEase(Engine::Ease::OutQuad))
                    .Append(Engine::Tweens::LocalRotate(smile, swing, 0.35f)
                                .SetEase(Engine::Ease::InOutQuad)
                                .SetLoops(4, Engine::LoopType::Yoyo))
                    .Join(Engine::Tweens::Scale(smile, 1.0f, 0.35f)
                              .SetEase(Engine::Ease::InOutQuad)
                              .SetLoops(4, Engine::LoopType::Yoyo));
}

void DefeatPopup::OnCloseStart() {
    _sequence.Kill();
}
