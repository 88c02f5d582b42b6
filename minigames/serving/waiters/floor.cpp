/*
 * Names and colours the tables, answers collider and obstacle questions, creates level instances
 * and turns a screen point into the targets beneath it. Ground and obstacle look their collider up
 * on first need and keep it. RayCast works through one static buffer, which it reduces to the
 * objects carrying a target component.
 */
#include "minigames/serving/waiters/floor.h"

#include "engine/core/format.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/resources.h"

namespace Tablewise::Waiters {

// Overwritten by each RayCast. The hits are copied into the returned vector, so callers may keep a
// result across later casts.
std::array<Engine::RayHit, 10> WaitersCustomRayCast::_raycastHits{};

Engine::Collider* WaiterGround::Collider3D() {
    if (!_collider) _collider = GetComponent<Engine::Collider>();
    return _collider.Get();
}

void WaiterTable::OnCreate() {
    Element::OnCreate();
    GetGameObject()->SetName(Engine::Format("Waiter Table [{0}]", ToString(_type)));
    if (_tableTop) _tableTop->SetColor(WaiterTypeExtensions::ToColor(_type));
}

Engine::Collider* Obstacle::Collider3D() {
    if (!_collider) _collider = GetComponent<Engine::Collider>();
    return _collider.Get();
}

bool Obstacle::IsContainsPoint(Engine::Vector3 point) {
    Engine::Collider* collider = Collider3D();
    // Without a collider no point is inside, so such an obstacle erases no route.
    return collider && collider->WorldBounds().Contains(point);
}

WaiterLevelInstance* WaitersLevel::CreateInstance(Engine::Transform* parent) const {
    Engine::GameObject* go = Engine::Resources::Instantiate(_template, parent);
    return go ? go->GetComponent<WaiterLevelInstance>() : nullptr;
}

std::vector<WaitersCustomRayCast::WaitersRayHit> WaitersCustomRayCast::RayCast(Engine::Camera* camera,
                                                                               Engine::Vector3 screenPoint) {
    std::vector<WaitersRayHit> hits;
    if (!camera) return hits;
    Engine::Ray ray = camera->RayThroughScreen(screenPoint);
    int count = Engine::Physics::CastRayAll(ray, _raycastHits);
    for (int i = 0; i < count; ++i) {
        Engine::Collider* collider = _raycastHits[static_cast<std::size_t>(i)].collider;
        if (!collider) continue;
        // Colliders without a target component are skipped, though they still use up one of the
        // ten slots.
        if (auto* target = collider->GetGameObject()->GetComponent<BaseWaiterRayCastTarget>())
            hits.push_back({target, _raycastHits[static_cast<std::size_t>(i)].point});
    }
    return hits;
}

}  // namespace Tablewise::Waiters
