/*
 * Finds an element's camera, colliders and bounds on first use and stores them. A lookup that
 * found nothing is repeated on the next call, so a component or camera that appears later is still
 * picked up, whereas the bounds box is kept until RecalculateBounds runs again.
 */
#include "ui/element.h"

#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_camera.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

Engine::Camera* Element::Camera() {
    if (!_camera) _camera = Engine::Ref<Engine::Camera>(CameraManager::GetCamera(GetGameObject(), false));
    return _camera.Get();
}

Engine::SpriteCamera* Element::UiCamera() {
    if (!_uiCamera)
        if (Engine::Camera* camera = Camera())
            _uiCamera = Engine::Ref<Engine::SpriteCamera>(camera->GetComponent<Engine::SpriteCamera>());
    return _uiCamera.Get();
}

Engine::BoxCollider2D* Element::BoxCollider() {
    if (!_boxCollider)
        _boxCollider = Engine::Ref<Engine::BoxCollider2D>(GetComponent<Engine::BoxCollider2D>());
    return _boxCollider.Get();
}

Engine::Collider2D* Element::Collider() {
    if (!_collider) _collider = Engine::Ref<Engine::Collider2D>(GetComponent<Engine::Collider2D>());
    return _collider.Get();
}

Engine::Bounds Element::Bounds() {
    if (!_bounds) RecalculateBounds();
    return *_bounds;
}

Engine::Vector2 Element::Size() {
    // Goes through the virtual Bounds(), so an override of it changes the size and the Min/Max
    // edges too.
    Engine::Vector3 size = Bounds().Size();
    return {size.x, size.y};
}

Engine::Bounds Element::RecalculateBounds() {
    // Starts as a zero-size box, which is also the result for an object without renderers.
    Engine::Bounds box(Position(), {0, 0, 0});
    for (Engine::Renderer* renderer : GetGameObject()->GetComponentsInChildren<Engine::Renderer>(true))
        if (!dynamic_cast<Engine::ParticleSystem*>(renderer)) box.Encapsulate(renderer->GetBounds());
    _bounds = box;
    return box;
}

}  // namespace Vorlane::UI
