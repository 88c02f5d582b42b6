/*
 * Looks up the sprite camera when first needed and reaches the engine camera through it. Creation
 * registers the object, and destruction unregisters it only if registering returned true. Enabling
 * switches the component off when there is no engine camera, or when 2D raycasts meet a
 * non-orthographic one.
 */
#include "ui/cameras/ui_camera.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_camera.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

Engine::SpriteCamera* UICamera::Camera() const {
    if (!_camera) _camera = Engine::Ref<Engine::SpriteCamera>(GetComponent<Engine::SpriteCamera>());
    return _camera.Get();
}

void UICamera::SetCamera(Engine::SpriteCamera* camera) {
    _camera = Engine::Ref<Engine::SpriteCamera>(camera);
}

Engine::Camera* UICamera::HostCamera() const {
    Engine::SpriteCamera* camera = Camera();
    return camera ? camera->HostCamera() : nullptr;
}

std::uint32_t UICamera::FilteredMask() const {
    // With no host camera the mask is 0, so no layer passes. Masks 0b0110 and 0b0011 give 0b0010.
    Engine::Camera* host = HostCamera();
    return _raycastLayerMask & (host ? host->CullingMask() : 0u);
}

void UICamera::OnCreate() {
    _registered = CameraManager::RegisterCamera(this);
}

void UICamera::OnDestroy() {
    if (_registered) CameraManager::UnRegisterCamera(this);
}

void UICamera::OnEnable() {
    Engine::Camera* host = HostCamera();
    if (!host) {
        Engine::Log::Error("[UICamera] UICamera should only be attached to a camera.", this);
        SetEnabled(false);
        return;
    }
    if (!host->Orthographic() && _raycastType == Vorlane::UI::RaycastType::Physics2D) {
        Engine::Log::Error("[UICamera] Physics2D raycast only works with orthographic cameras.", this);
        SetEnabled(false);
    }
}

}  // namespace Vorlane::UI
