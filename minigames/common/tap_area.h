#pragma once
// Presses anywhere on a mode's view: a hold area that raises its events through the UI input
// pipeline, and a collider for it that covers the whole view.
#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "ui/input/controls.h"

namespace Engine {
class BoxCollider;
class Camera;
}  // namespace Engine

namespace Tablewise::Minigames {

// Down when the pointer goes down on its collider, Up on release; Pressed on the frames of the hold
// after its first (so that a tap alone is not a hold).
class TapArea : public Engine::Behaviour, public Vorlane::UI::IHoldable {
public:
    static constexpr float HoldThreshold = 0.15f;

    Engine::Event<> Down;
    Engine::Event<> Pressed;
    Engine::Event<> Up;

    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override;
    void OnRelease(Vorlane::UI::InputPoint point) override;
    void OnDestroy() override;

private:
    double _holdTime = 0;
};

// A thin box `distance` in front of the camera, its child, that covers all the camera sees there
// whatever the window's shape, and keeps covering it as the camera moves or zooms out. Put it
// behind the mode's other colliders of its layer, which then take their presses first.
Engine::BoxCollider* CoverView(Engine::Camera* camera, const std::string& name, float distance);

}  // namespace Tablewise::Minigames
