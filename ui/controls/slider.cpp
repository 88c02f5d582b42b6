/*
 * Turns a held pointer into a value from 0 to 1 and moves the visuals to match. OnHold refreshes
 * the world bounds, projects the pointer onto the slider's axis and passes the fraction to
 * SetValue, which has ValueOnChange adjust it before storing it and raising Changed. Slider moves
 * its handle and progress sprite inside ValueOnChange, so they are already in place when listeners
 * run. The grip offset taken in the handle's OnDown is subtracted in OnHold, so the knob does not
 * jump under the pointer.
 */
#include "ui/controls/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics2d.h"
#include "engine/render/sprite_camera.h"
#include "ui/cameras/camera_manager.h"
#include "ui/controls/pointer_world.h"
#include "ui/controls/toolkit_sprites.h"

namespace Vorlane::UI {

Engine::Vector2 Handle::Size() {
    auto* collider = BoxCollider();
    return collider ? collider->Size() : Engine::Vector2(0, 0);
}

void Handle::OnCreate() {
    int layer = GetGameObject()->Layer();
    _targetCamera = CameraManager::GetCamera(layer, false);
    _sprite = GetComponent<SlicedSprite>();
    if (_sprite) _originDimensions = _sprite->Dimensions();
    PixelSize();
    if (auto* collider = BoxCollider()) _originSize = collider->Size();
}

float Handle::PixelSize() {
    // Looked up again while no camera of the layer gave one.
    if (_pixelSize <= 0)
        if (auto* camera = CameraManager::GetSpriteCamera(GetGameObject()->Layer(), false))
            _pixelSize = camera->PixelSize();
    return _pixelSize;
}

void Handle::OnDown(InputPoint point) {
    if (!_targetCamera) _targetCamera = CameraManager::GetCamera(GetGameObject()->Layer(), false);
    Engine::Vector3 p = PointerWorldPoint(_targetCamera.Get(), point);
    _touchOffset = Engine::Vector2(p.x, p.y) - Position2D();
}

void Handle::OnRelease(InputPoint point) {
    _touchOffset = {0, 0};
}

// `size` is in world units and `pixel` is world units per pixel. With pixel 0.01, size 2 and a
// minimum of 300, the sprite gets max(200, 300) = 300 pixels and the collider max(2, 3) = 3 units,
// so both stay equally long.
void Handle::UpdateSize(float size, Direction orientation) {
    if (!_sprite) return;
    float pixel = PixelSize();
    auto* collider = BoxCollider();
    if (orientation == Direction::Vertical) {
        if (pixel > 0) _sprite->SetDimensions({_originDimensions.x, std::max(size / pixel, _minDimensions)});
        if (collider) collider->SetSize({_originSize.x, std::max(size, _minDimensions * pixel)});
    } else {
        if (pixel > 0) _sprite->SetDimensions({std::max(size / pixel, _minDimensions), _originDimensions.y});
        if (collider) collider->SetSize({std::max(size, _minDimensions * pixel), _originSize.y});
    }
    RecalculateBounds();
}

void BaseSlider::SetValue(float value) {
    // Runs before _value is assigned, so Value() still gives the old value inside ValueOnChange.
    float v = ValueOnChange(value);
    _value = v;
    Changed(v);
}

void BaseSlider::OnCreate() {
    RefreshBounds();
}

void BaseSlider::RefreshBounds() {
    Engine::Vector2 active = ActiveSize();
    Engine::Vector3 scale = GetTransform()->LossyScale();
    _bounds = Engine::Bounds(Position(), {active.x * scale.x, active.y * scale.y, 0});
}

Engine::Vector2 BaseSlider::HandleOffset() const {
    auto* handle = _handle.Get();
    return handle ? handle->TouchOffset() : Engine::Vector2(0, 0);
}

void BaseSlider::OnHold(InputPoint point) {
    RefreshBounds();
    Engine::Vector3 world = PointerWorldPoint(Camera(), point);
    Engine::Vector2 v = Engine::Vector2(world.x, world.y) - HandleOffset() - Position2D();
    // Into the slider's own frame: undo its rotation about z.
    double theta = static_cast<double>(GetTransform()->EulerAngles().z) * 3.14159265358979323846 / -180.0;
    // theta is minus the slider's z angle. A horizontal slider turned 90 degrees has c = 0 and s =
    // -1, so a pointer 2 units above its centre gives along = 2; with an active width of 8 the
    // value is (2 + 4) / 8 = 0.75.
    double c = std::cos(theta), s = std::sin(theta);
    Engine::Vector3 min = _bounds.Min(), max = _bounds.Max();
    if (Type == Direction::Horizontal) {
        float along = static_cast<float>(c * v.x - s * v.y);
        float t = Engine::Mathf::Clamp(along + Position2D().x, min.x, max.x);
        SetValue(Engine::Mathf::InverseLerp(min.x, max.x, t));
    } else {
        float along = static_cast<float>(s * v.x + c * v.y);
        float t = Engine::Mathf::Clamp(along + Position2D().y, min.y, max.y);
        SetValue(Engine::Mathf::InverseLerp(min.y, max.y, t));
    }
}

Engine::Vector2 Slider::ActiveSize() {
    auto* collider = BoxCollider();
    return collider ? collider->Size() : Engine::Vector2(0, 0);
}

void Slider::OnCreate() {
    // Must be read before UpdateElements resizes the sprite, since this is the full length that
    // later values scale.
    if (ProgressSprite) _originDimensions = ProgressSprite->Dimensions();
    UpdateElements(Value());
}

float Slider::ValueOnChange(float value) {
    float r = Engine::Mathf::Clamp01(value);
    if (_anchorsCount != 0) {
        // With 4 anchors the step is 0.25: 0.4 has below = 0.25 and a remainder of 0.15, more than
        // 0.125, so it becomes 0.5; 0.3 falls back to 0.25. An exact half goes down.
        float step = 1.0f / static_cast<float>(_anchorsCount);
        float below = step * std::trunc(r / step);
        r = std::fmod(r, step) > step / 2 ? below + step : below;
        // Snapping in float steps can land a hair outside 0..1.
        r = Engine::Mathf::Clamp01(r);
    }
    UpdateElements(r);
    return r;
}

void Slider::UpdateElements(float value) {
    Engine::Vector2 active = ActiveSize();
    if (auto* handle = _handle.Get()) {
        Engine::Vector3 p = handle->LocalPosition();
        if (Type == Direction::Horizontal)
            p.x = Engine::Mathf::Lerp(-active.x / 2, active.x / 2, value);
        else
            p.y = Engine::Mathf::Lerp(-active.y / 2, active.y / 2, value);
        handle->SetLocalPosition(p);
    }
    if (ProgressSprite && ProgressSprite->HasSprite()) {
        // Scaled from the original size, not the current one, so repeated updates do not compound.
        if (Type == Direction::Horizontal)
            ProgressSprite->SetDimensions({_originDimensions.x * value, _originDimensions.y});
        else
            ProgressSprite->SetDimensions({_originDimensions.x, _originDimensions.y * value});
    }
}

}  // namespace Vorlane::UI
