// The pointer's queries through the UI cameras: 2D point overlaps and 3D rays.
#include <array>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "ui/cameras/camera_manager.h"
#include "ui/exceptions.h"

namespace Vorlane::UI {

// The camera's own setting picks the kind of physics. Both named values return inside the switch,
// so the exception is reached only by a number outside the enum.
RaycastResult UICamera::Raycast(Engine::Vector2 screenPosition) {
    switch (_raycastType) {
        case Vorlane::UI::RaycastType::Physics3D:
            return Raycast3D(screenPosition);
        case Vorlane::UI::RaycastType::Physics2D:
            return Raycast2D(screenPosition);
    }
    throw NotImplementedException(std::to_string(static_cast<int>(_raycastType)));
}

RaycastResult UICamera::Raycast2D(Engine::Vector2 screenPosition) {
    Engine::Camera* host = HostCamera();
    if (!host) return RaycastResult::Empty();
    Engine::Vector3 world = host->ScreenToWorld({screenPosition.x, screenPosition.y, 0});
    // Colliders are written into a buffer the camera keeps between calls, so each query overwrites
    // the last one's contents. Only the first n entries belong to this query.
    int n = Engine::Physics2D::CollidersAt({world.x, world.y}, std::span<Engine::Collider2D*>(_collider2Ds),
                                           FilteredMask());
    if (n == 0) return RaycastResult::Empty();
    std::array<Engine::GameObject*, ColliderBufferSize> objects{};
    for (int i = 0; i < n; ++i)
        objects[static_cast<size_t>(i)] = _collider2Ds[static_cast<size_t>(i)]->GetGameObject();
    // The span covers just the filled entries, leaving out the null rest of the array.
    return RaycastResult(std::span<Engine::GameObject* const>(objects.data(), static_cast<size_t>(n)), world);
}

RaycastResult UICamera::Raycast3D(Engine::Vector2 screenPosition) {
    Engine::Camera* host = HostCamera();
    if (!host) return RaycastResult::Empty();
    Engine::Vector3 world = host->ScreenToWorld({screenPosition.x, screenPosition.y, 0});
    Engine::Ray ray = host->RayThroughScreen(screenPosition);
    // The ray is as long as the depth between the clip planes: near 0.3 and far 1000 give 999.7.
    std::vector<Engine::RayHit> hits =
        Engine::Physics::CastRayAll(ray, host->FarClip() - host->NearClip(), FilteredMask());
    if (hits.empty()) return RaycastResult::Empty();
    // Nearest first; hits whose collider is gone are left out.
    std::vector<Engine::GameObject*> objects;
    // Room for every hit is reserved up front, although dropped hits can leave the list shorter.
    objects.reserve(hits.size());
    for (const Engine::RayHit& hit : hits)
        if (hit.collider && hit.collider->IsAlive()) objects.push_back(hit.collider->GetGameObject());
    return RaycastResult(objects, world);
}

// Asks for a single collider and ignores the camera's raycast setting, so a camera set to 3D can
// still answer here.
Engine::GameObject* UICamera::Collider2DAt(Engine::Vector2 screenPosition) const {
    Engine::Camera* host = HostCamera();
    if (!host) return nullptr;
    Engine::Vector3 world = host->ScreenToWorld({screenPosition.x, screenPosition.y, 0});
    Engine::Collider2D* collider = Engine::Physics2D::ColliderAt({world.x, world.y}, FilteredMask());
    return collider ? collider->GetGameObject() : nullptr;
}

// Cameras come highest depth first, and the first valid result ends the search. The raycast type
// is recorded only on a hit; a miss leaves the earlier value.
RaycastResult CameraManager::Raycast(Engine::Vector2 screenPos) {
    for (UICamera* camera : Cameras()) {
        RaycastResult r = camera->Raycast(screenPos);
        if (r.IsValid) {
            _lastRaycastType = camera->RaycastType();
            return r;
        }
    }
    return RaycastResult::Empty();
}

Engine::GameObject* CameraManager::Raycast2DObject(Engine::Vector2 screenPos) {
    // The first collider found ends the search. Raycast2D then looks for its component on that
    // object alone, so an object without it hides matches under cameras further down.
    for (UICamera* camera : Cameras()) {
        if (Engine::GameObject* found = camera->Collider2DAt(screenPos)) {
            _lastRaycastType = Vorlane::UI::RaycastType::Physics2D;
            return found;
        }
    }
    return nullptr;
}

}  // namespace Vorlane::UI
