/*
 * Turns presses on a collider into three events and builds a collider wide enough to catch them
 * anywhere in view. Pressed depends on the engine time that each hold call leaves for the next.
 */
#include "minigames/common/tap_area.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/runtime/time.h"
#include "minigames/common/scene_parts.h"

namespace Tablewise::Minigames {

void TapArea::OnDown(Vorlane::UI::InputPoint) {
    _holdTime = 0;
    Down();
}

void TapArea::OnHold(Vorlane::UI::InputPoint) {
    // Tested before the clock is stored: the first hold after OnDown still sees 0 and raises
    // nothing.
    if (_holdTime > HoldThreshold) Pressed();
    _holdTime = Engine::Time::TimeSinceStart();
}

void TapArea::OnRelease(Vorlane::UI::InputPoint) {
    _holdTime = 0;
    Up();
}

void TapArea::OnDestroy() {
    Down.Clear();
    Pressed.Clear();
    Up.Clear();
    _holdTime = 0;
}

Engine::BoxCollider* CoverView(Engine::Camera* camera, const std::string& name, float distance) {
    constexpr float Pi = 3.14159265358979f;
    // Room for a wider field (a zoom out) and for windows from a tall phone to a wide screen.
    constexpr float FieldRoom = 1.5f, WidestAspect = 2.5f;
    Engine::GameObject* cover = Node(name, camera->GetTransform(), {0, 0, distance});
    // The cap keeps the half angle at 85 degrees or less, short of 90 where the tangent has no
    // bound. A field of 60 at distance 10 widens to 90, giving height 20 and width 50.
    float height = 2 * distance * std::tan(std::min(camera->FieldOfView() * FieldRoom, 170.0f) * Pi / 360);
    auto* box = cover->AddComponent<Engine::BoxCollider>();
    box->SetSize({height * WidestAspect, height, 0.05f});
    return box;
}

}  // namespace Tablewise::Minigames
