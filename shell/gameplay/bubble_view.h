#pragma once
// The rewarded customer bubble: it appears at a random place over the gameplay page, wanders from leg
// to leg while the icon spins, and raises Click when tapped. A recyclable element of the recycler.
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "shell/config/game_data.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Engine {
class Collider2D;
class ParticleSystem;
}  // namespace Engine

namespace Vorlane::UI {
class BaseButton;
class Text;
}  // namespace Vorlane::UI

namespace Tablewise {

class BubbleView : public Vorlane::UI::Element, public Vorlane::UI::IReleasable {
public:
    static constexpr const char* TemplatePath = "UI/Elements/BubbleView";
    // World units kept free for the banner at the bottom and, restricted, for the page's top bar.
    static constexpr float BannerSize = 4;
    static constexpr float TopOffset = -8;
    // A leg's target changes both coordinates; when the bounds leave no room for that, the last
    // candidate is taken after this many draws.
    static constexpr int MaxTargetAttempts = 20;

    static constexpr Engine::Vector3 HidePosition{1000, 1000, 1000};
    static constexpr Engine::Vector3 InitPositionMessage{0, 0, -10};
    static constexpr Engine::Vector3 EndPositionMessage{0, -2.5f, -10};

    // The template's parts: the container that moves (with the 2D collider), the bubble that scales,
    // the icon that spins, the button, the particles and the note shown when no video is ready.
    BubbleView(Engine::Transform* container, Engine::Transform* bubble, Engine::Transform* customerIcon,
               Vorlane::UI::BaseButton* clickButton, Engine::ParticleSystem* fx, Vorlane::UI::Text* message,
               float speed = 0.5f, Engine::Vector3 zoom = {0.15f, 0.28f, 1});

    Engine::Event<> Click;

    void OnCreate() override;
    void OnReleased() override;

    // The page camera's world bounds, less the banner (and, restricted, the top bar).
    void Init(BubbleDisplay display);
    void Show();
    void Hide(bool isAnimated);
    void ShowMessage();
    void HideMessage();
    void StartSpin();
    void Move(bool isShowPunch, float delay);
    Engine::Vector2 GetRandomPoint();
    void MoveSequence(Engine::Vector3 position, bool isShowPunch, float delay, std::function<void()> completed);
    static Engine::Vector3 RandomPointInBounds(const Engine::Bounds& bounds);

    const Engine::Bounds& CameraBounds() const { return _cameraBounds; }
    Engine::Vector2 CurrentRandomPoint() const { return _currentRandomPoint; }
    Engine::Vector2 HalfBubbleSize() const { return _halfBubbleSize; }
    Engine::Transform* Container() const { return _container.Get(); }
    Engine::Transform* BubbleTransform() const { return _bubble.Get(); }
    Engine::Transform* CustomerIcon() const { return _customerIcon.Get(); }
    Vorlane::UI::BaseButton* ClickButton() const { return _clickButton.Get(); }
    Vorlane::UI::Text* Message() const { return _message.Get(); }
    bool IsMoving() const { return _moveSequence.IsActive(); }

    // A template with drawn art (a disc, a figure, sparks and the note "No video available"), filed with
    // the recycler. Needs the text component's fonts (TextData) when an element is made.
    static void BuildTemplate();
    // Builds the template after the first scene, once the recycler's own templates are there.
    static void RegisterStartupHook();

private:
    Engine::Ref<Engine::Transform> _container;
    Engine::Ref<Engine::Transform> _bubble;
    Engine::Ref<Engine::Transform> _customerIcon;
    Engine::Ref<Vorlane::UI::BaseButton> _clickButton;
    Engine::Ref<Engine::ParticleSystem> _fx;
    Engine::Ref<Vorlane::UI::Text> _message;
    float _speed;
    Engine::Vector3 _zoom;

    Engine::Sequence _showSequence;
    Engine::Sequence _moveSequence;
    Engine::Tween _rotateTweener;
    Engine::Sequence _messageSequence;

    Engine::Vector3 _initRotation{0, 0, 0};
    Engine::Bounds _cameraBounds;
    Engine::Vector2 _currentRandomPoint{0, 0};
    Engine::Vector2 _halfBubbleSize{0, 0};
    Engine::Ref<Engine::Collider2D> _collider2D;
};

}  // namespace Tablewise
