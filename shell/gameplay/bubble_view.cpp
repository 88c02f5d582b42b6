/*
 * Runs the bubble's time on screen: entry, wandering, spinning, the tap, the note and the exit.
 * Init has to set the bounds before Show, which places the bubble, scales it in and starts the
 * spin and the first leg. Each finished leg starts the next through Move and MoveSequence, until
 * Hide kills the chain. The animations live in four tween handles, and a handle is killed before
 * it gets a new animation. OnReleased undoes what one use left behind, so the next user of the
 * recycled element starts afresh.
 */
#include "shell/gameplay/bubble_view.h"

#include <cmath>

#include "core/extensions/camera_extensions.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tweens.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/text_extensions.h"
#include "ui/cameras/camera_manager.h"
#include "ui/controls/base_button.h"
#include "ui/text/text.h"
#include "ui/views/view.h"

namespace Tablewise {

namespace {
// Clamps low first, so a range that collapsed (low above high) gives its low end.
float ClampLowFirst(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
}  // namespace

BubbleView::BubbleView(Engine::Transform* container, Engine::Transform* bubble, Engine::Transform* customerIcon,
                       Vorlane::UI::BaseButton* clickButton, Engine::ParticleSystem* fx,
                       Vorlane::UI::Text* message, float speed, Engine::Vector3 zoom)
    : _container(container),
      _bubble(bubble),
      _customerIcon(customerIcon),
      _clickButton(clickButton),
      _fx(fx),
      _message(message),
      _speed(speed),
      _zoom(zoom) {}

void BubbleView::OnCreate() {
    Element::OnCreate();
    // Remembered for OnReleased, because the spin can be cut off at any angle.
    if (_customerIcon) _initRotation = _customerIcon->EulerAngles();
    Engine::Vector2 size = Size();
    // GetRandomPoint keeps this margin from the bounds, so that the whole bubble, not just its
    // centre, stays inside at the end of a leg.
    _halfBubbleSize = {size.x * 0.5f, size.y * 0.5f};
    if (_container) _collider2D = _container->GetGameObject()->GetComponent<Engine::Collider2D>();
    HideMessage();
    if (_clickButton) {
        Engine::Ref<BubbleView> self(this);
        _clickButton->Click += [self] {
            if (self && !self->Click.Empty()) self->Click.Raise();
        };
    }
}

void BubbleView::OnReleased() {
    // Listeners belong to one use of the element. The button's own handler from OnCreate stays, so
    // listeners left here would be raised for the next user too.
    Click.Clear();
    Hide(false);
    if (_customerIcon) _customerIcon->SetEulerAngles(_initRotation);
    _messageSequence.Kill();
}

void BubbleView::Init(BubbleDisplay display) {
    Engine::Camera* camera = Vorlane::UI::CameraManager::GetCamera(Vorlane::UI::LayerManager::Page(), false);
    if (!camera) {
        Engine::Log::Error("[BubbleView] No camera renders the page layer");
        _cameraBounds = Engine::Bounds();
    } else {
        _cameraBounds = Vorlane::CameraExtensions::GetBounds(camera);
    }
    Engine::Vector3 min = _cameraBounds.Min();
    Engine::Vector3 max = _cameraBounds.Max();
    switch (display) {
        case BubbleDisplay::FreeMovement:
            min.y += BannerSize;
            break;
        case BubbleDisplay::RestrictedMovement:
            min.y += BannerSize;
            // TopOffset is negative, so adding it lowers the top edge: bounds from -10 to 10 in y
            // become -6 to 2.
            max.y += TopOffset;
            break;
        case BubbleDisplay::NotShow:
            break;
    }
    _cameraBounds.SetMinMax(min, max);
}

void BubbleView::Show() {
    // An animated hide still under way would otherwise finish later and send the container to
    // HidePosition while the bubble is showing.
    _showSequence.Kill();
    if (_container) _container->SetPosition(RandomPointInBounds(_cameraBounds));
    if (_bubble) _bubble->SetLocalScale({0, 0, 0});
    if (_fx) _fx->Play();
    if (_collider2D) _collider2D->SetEnabled(true);
    _showSequence = Engine::Tweens::NewSequence();
    if (_bubble) {
        _showSequence.Append(Engine::Tweens::Scale(_bubble.Get(), 1.1f, 0.3f).SetEase(Engine::Ease::InCubic));
        _showSequence.Append(Engine::Tweens::Scale(_bubble.Get(), 1.0f, 0.2f).SetEase(Engine::Ease::OutCubic));
    }
    _showSequence.SetDelay(0.15f);
    StartSpin();
    // The first leg has no punch, since the entry may still be scaling the bubble: that takes 0.15
    // + 0.3 + 0.2 = 0.65 s, and the leg starts after 0.5 s.
    Move(false, 0.5f);
}

void BubbleView::Hide(bool isAnimated) {
    // Switched off before the exit animation, so a bubble that is shrinking away takes no more
    // taps.
    if (_collider2D) _collider2D->SetEnabled(false);
    if (_fx) _fx->Stop();
    _showSequence.Kill();
    // Killing the leg also breaks the chain, because the next leg is started only by this one's
    // completion.
    _moveSequence.Kill();
    _rotateTweener.Kill();
    if (!isAnimated) {
        if (_bubble) _bubble->SetLocalScale({0, 0, 0});
        if (_container) _container->SetPosition(HidePosition);
        return;
    }
    _showSequence = Engine::Tweens::NewSequence();
    if (_bubble)
        _showSequence.Append(Engine::Tweens::Scale(_bubble.Get(), 0.0f, 0.35f).SetEase(Engine::Ease::OutCubic));
    // The callback runs after the animation, when the transform may be gone, so it holds a Ref and
    // tests it.
    Engine::Ref<Engine::Transform> container = _container;
    _showSequence.OnComplete([container] {
        if (container) container->SetPosition(HidePosition);
    });
}

void BubbleView::ShowMessage() {
    // Puts the note back to its start, so a second tap restarts it instead of running two
    // animations on it.
    HideMessage();
    if (!_message) return;
    Engine::Transform* transform = _message->GetTransform();
    _messageSequence = Engine::Tweens::NewSequence();
    _messageSequence.Append(
        Engine::Tweens::Move(transform, EndPositionMessage, 0.35f).SetEase(Engine::Ease::OutCubic));
    _messageSequence.Join(AnimationExtensions::DOFade(_message.Get(), 1, 0.35f).SetEase(Engine::Ease::OutCubic));
    _messageSequence.Append(Engine::Tweens::Move(transform, InitPositionMessage, 0.3f)
                                .SetEase(Engine::Ease::OutCubic)
                                .SetDelay(0.25f));
    _messageSequence.Join(AnimationExtensions::DOFade(_message.Get(), 0, 0.3f).SetEase(Engine::Ease::OutCubic));
}

void BubbleView::HideMessage() {
    _messageSequence.Kill();
    if (!_message) return;
    Vorlane::UI::TextExtensions::SetAlpha(_message.Get(), 0);
    Engine::Transform* transform = _message->GetTransform();
    // Only x and y are reset; the note keeps its own depth.
    Engine::Vector3 position = transform->Position();
    transform->SetPosition({0, 0, position.z});
}

void BubbleView::StartSpin() {
    _rotateTweener.Kill();
    if (!_customerIcon) return;
    // Incremental loops each carry on from where the last one ended, so the icon turns without
    // jumping back. The count of -1 means no end, which leaves Kill as the way to stop it.
    _rotateTweener = Engine::Tweens::Rotate(_customerIcon.Get(), {45, 180, 0}, 0.8f)
                         .SetEase(Engine::Ease::Linear)
                         .SetLoops(-1, Engine::LoopType::Incremental);
}

void BubbleView::Move(bool isShowPunch, float delay) {
    _currentRandomPoint = GetRandomPoint();
    Engine::Ref<BubbleView> self(this);
    // The completion calls Move again, with a punch and no delay, which makes the wandering
    // endless.
    MoveSequence({_currentRandomPoint.x, _currentRandomPoint.y, 0}, isShowPunch, delay, [self] {
        if (self) self->Move(true, 0);
    });
}

Engine::Vector2 BubbleView::GetRandomPoint() {
    Engine::Vector3 size = _cameraBounds.Size();
    // Candidates lie on a circle around the world origin whose radius is half the bounds'
    // diagonal, then get clamped to the bounds. For centred bounds of 6 by 8, d is 10 and k = 0
    // gives (5, 0); with a half size of 0.64, x is clamped to 2.36.
    float d = std::sqrt(size.x * size.x + size.y * size.y);
    Engine::Vector3 min = _cameraBounds.Min();
    Engine::Vector3 max = _cameraBounds.Max();
    Engine::Vector2 point = _currentRandomPoint;
    for (int attempt = 0; attempt < MaxTargetAttempts; ++attempt) {
        // Ten fixed directions: k radians for k = 0..9.
        int k = Engine::Random::Range(0, 10);
        Engine::Vector2 candidate{std::cos(static_cast<float>(k)) * d * 0.5f,
                                  std::sin(static_cast<float>(k)) * d * 0.5f};
        point.x = ClampLowFirst(candidate.x, min.x + _halfBubbleSize.x, max.x - _halfBubbleSize.x);
        point.y = ClampLowFirst(candidate.y, min.y + _halfBubbleSize.y, max.y - _halfBubbleSize.y);
        // Candidates clamped to the same edge share a coordinate with the last target, so they are
        // drawn again.
        if (!Engine::Mathf::Approximately(point.x, _currentRandomPoint.x) &&
            !Engine::Mathf::Approximately(point.y, _currentRandomPoint.y))
            return point;
    }
    return point;
}

void BubbleView::MoveSequence(Engine::Vector3 position, bool isShowPunch, float delay,
                              std::function<void()> completed) {
    _moveSequence.Kill();
    // Without a container the completion is not called either, which keeps Move from calling
    // itself over and over.
    if (!_container) return;
    // _speed is seconds per world unit, so a larger value is slower: at 0.5, a leg of 4 units
    // takes 2 seconds.
    float duration = glm::length(position - _container->Position()) * _speed;
    _moveSequence = Engine::Tweens::NewSequence();
    _moveSequence.Append(Engine::Tweens::Move(_container.Get(), position, duration).SetEase(Engine::Ease::Unset));
    if (isShowPunch && _bubble) _moveSequence.Join(Engine::Tweens::PunchScale(_bubble.Get(), _zoom, 0.25f, 1, 0.5f));
    _moveSequence.SetDelay(delay);
    if (completed) _moveSequence.OnComplete(std::move(completed));
}

Engine::Vector3 BubbleView::RandomPointInBounds(const Engine::Bounds& bounds) {
    Engine::Vector3 min = bounds.Min();
    Engine::Vector3 max = bounds.Max();
    return {Engine::Random::Range(min.x, max.x), Engine::Random::Range(min.y, max.y),
            Engine::Random::Range(min.z, max.z)};
}

}  // namespace Tablewise
