#pragma once
// Figures built from simple parts and moved by their animator's states with procedural motion:
// the state names below are what FigureMotion knows how to play; a mode's controller names its own
// parameters and transitions into them.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {
class Animator;
class AnimatorController;
}  // namespace Engine

namespace Tablewise::Minigames {

struct FigureLook {
    Engine::Color skin{0.96f, 0.78f, 0.64f, 1};
    Engine::Color shirt{0.30f, 0.60f, 0.90f, 1};
    Engine::Color trousers{0.25f, 0.27f, 0.40f, 1};
    Engine::Color hair{0.35f, 0.22f, 0.12f, 1};
    // 0 short hair, 1 a bun, 2 a hat, 3 a cap.
    int hairStyle = 0;
    float height = 1.0f;  // a scale of the whole figure
};

// Plays "Idle", "Step" and "Walk" (steps with swinging limbs), "Happy" (a hop with the arms up) and
// "Sad" (head and shoulders down) from the animator's current state, every frame.
class FigureMotion : public Engine::Behaviour {
public:
    Engine::Transform* _body = nullptr;
    Engine::Transform* _head = nullptr;
    Engine::Transform* _legLeft = nullptr;
    Engine::Transform* _legRight = nullptr;
    Engine::Transform* _armLeft = nullptr;
    Engine::Transform* _armRight = nullptr;
    Engine::Animator* _animator = nullptr;

    void OnUpdate() override;

private:
    float _phase = 0;
};

// Builds the parts of a standing figure (feet at the object's origin, facing -z) with its animator
// and motion; the caller adds its own component and the controller.
FigureMotion* BuildFigure(Engine::GameObject* root, const FigureLook& look);

}  // namespace Tablewise::Minigames
