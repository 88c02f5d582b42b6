/*
 * Keeps the collider's size equal to the camera's visible rectangle by comparing the screen size
 * on every update and resizing on a change. UpdateSize does the work for each entry point and
 * finds the camera and collider lazily through references it keeps.
 */
#include "ui/cameras/box_collider2d_scaler.h"

#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite_camera.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

void BoxCollider2DScaler::OnCreate() {
    UpdateSize();
}

void BoxCollider2DScaler::OnEnable() {
    UpdateSize();
}

void BoxCollider2DScaler::OnUpdate() {
    int width = Engine::Screen::Width();
    int height = Engine::Screen::Height();
    // The stored size starts at 0 by 0, so the first update on a real screen resizes once more
    // after creation.
    if (width == _screenWidth && height == _screenHeight) return;
    _screenWidth = width;
    _screenHeight = height;
    UpdateSize();
}

void BoxCollider2DScaler::UpdateSize() {
    if (!_camera)
        _camera = Engine::Ref<Engine::SpriteCamera>(CameraManager::GetSpriteCamera(GetGameObject(), false));
    Engine::SpriteCamera* camera = _camera.Get();
    if (!camera) {
        Engine::Log::Error("UI Camera is missing", this);
        return;
    }
    if (!_collider) _collider = Engine::Ref<Engine::BoxCollider2D>(GetComponent<Engine::BoxCollider2D>());
    Engine::BoxCollider2D* collider = _collider.Get();
    if (!collider) return;
    Engine::Rect extents = camera->ScreenExtents();
    Engine::Vector2 size = collider->Size();
    // An axis that is not selected keeps its current size: with Horizontal alone, extents of 20 by
    // 10 turn a 3 by 4 collider into 20 by 4.
    collider->SetSize({HasAxis(_axes, ::Axes::Horizontal) ? extents.width : size.x,
                       HasAxis(_axes, ::Axes::Vertical) ? extents.height : size.y});
}

}  // namespace Vorlane::UI
