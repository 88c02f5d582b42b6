/*
 * Runs one text animation at a time: showing, hiding and release all kill the stored sequence
 * first, so an earlier run stops driving the text's alpha and scale.
 */
#include "shell/gameplay/intro_label.h"

#include "engine/tween/ease.h"
#include "engine/tween/tweens.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/text_extensions.h"
#include "ui/cameras/camera_anchor.h"
#include "ui/text/text.h"

namespace Tablewise {

Engine::Sequence IntroLabel::Show(const std::string& value) {
    _sequence.Kill();
    Vorlane::UI::Text* text = _text.Get();
    _sequence = Engine::Tweens::NewSequence();
    if (!text) return _sequence;
    text->SetValue(value);
    Vorlane::UI::TextExtensions::SetAlpha(text, 0);
    Engine::Transform* t = text->GetTransform();
    // A run killed mid-swell leaves the scale above 1, and hiding resets only alpha.
    t->SetLocalScale({1, 1, 1});
    // Fade-in ends at 0.2 + 0.45 = 0.65 s, where the inserted swell starts; the hold lasts until
    // 2.15 s, then shrink and fade-out end together at 2.5 s.
    _sequence.AppendInterval(0.2f)
        .Append(AnimationExtensions::DOFade(text, 1, 0.45f).SetEase(Engine::Ease::InBack))
        .AppendInterval(1.5f)
        .Insert(0.65f, Engine::Tweens::Scale(t, Engine::Vector3(1.1f, 1.1f, 1.1f), 0.35f))
        .Append(Engine::Tweens::Scale(t, Engine::Vector3(1, 1, 1), 0.35f))
        .Join(AnimationExtensions::DOFade(text, 0, 0.35f))
        .SetTarget(this);
    return _sequence;
}

void IntroLabel::Hide() {
    _sequence.Kill();
    if (Vorlane::UI::Text* text = _text.Get()) Vorlane::UI::TextExtensions::SetAlpha(text, 0);
}

void IntroLabel::OnReleased() {
    _sequence.Kill();
}

Vorlane::UI::CameraAnchor* IntroLabel::CameraAnchor() {
    // The flag records the lookup itself, so a missing anchor is not searched for again.
    if (!_anchorLooked) {
        _cameraAnchor = GetComponent<Vorlane::UI::CameraAnchor>();
        _anchorLooked = true;
    }
    return _cameraAnchor.Get();
}

}  // namespace Tablewise
