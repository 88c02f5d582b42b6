/*
 * Scales a sprite so that it fills the camera's visible area, on enable and after a change of
 * screen size. Resize measures the sprite unscaled, derives one factor per axis, and may reduce
 * both to a single factor chosen by GetAspectVariant.
 */
#include "ui/cameras/sprite_renderer_resizer.h"

#include "engine/platform/screen.h"
#include "engine/render/sprite_camera.h"
#include "engine/render/sprite_renderer.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

void SpriteRendererResizer::OnEnable() {
    _sprite = Engine::Ref<Engine::SpriteRenderer>(GetComponent<Engine::SpriteRenderer>());
    Resize();
}

void SpriteRendererResizer::OnUpdate() {
    int width = Engine::Screen::Width();
    int height = Engine::Screen::Height();
    if (width == _screenWidth && height == _screenHeight) return;
    _screenWidth = width;
    _screenHeight = height;
    Resize();
}

bool SpriteRendererResizer::GetAspectVariant(float screenWidth, float screenHeight, float spriteWidth,
                                             float spriteHeight) const {
    // For a 20 by 10 view and a 4 by 5 sprite the ratios are 5 and 2. With _minAspect the smaller
    // wins and the sprite fits inside at 8 by 10; without it the larger wins and it covers the
    // view at 20 by 25.
    bool widthRatioSmaller = screenWidth / spriteWidth < screenHeight / spriteHeight;
    return _minAspect ? widthRatioSmaller : !widthRatioSmaller;
}

void SpriteRendererResizer::Resize() {
    Engine::SpriteRenderer* sprite = _sprite.Get();
    if (!sprite) return;
    if (!_camera)
        _camera = Engine::Ref<Engine::SpriteCamera>(CameraManager::GetSpriteCamera(GetGameObject(), false));
    Engine::SpriteCamera* camera = _camera.Get();
    if (!camera) return;

    Engine::Transform* t = GetTransform();
    Engine::Vector3 remembered = t->LocalScale();
    // The bounds include the current scale, so it is set to 1 before measuring; otherwise each
    // resize would build on the last.
    t->SetLocalScale({1, 1, 1});
    Engine::Vector3 size = sprite->GetBounds().Size();
    if (Engine::Mathf::Approximately(size.x, 0) || Engine::Mathf::Approximately(size.y, 0)) return;
    Engine::Rect extents = camera->ScreenExtents();
    float fx = extents.width / size.x;
    float fy = extents.height / size.y;
    if (_keepAspect && sprite->DrawMode() == Engine::SpriteDrawMode::Simple) {
        float kept = GetAspectVariant(extents.width, extents.height, size.x, size.y) ? fx : fy;
        fx = fy = kept;
    }
    // The offset is added to the scale factor, not to a size in world units.
    t->SetLocalScale({HasAxis(_axes, ::Axes::Horizontal) ? fx + _offset.x : remembered.x,
                      HasAxis(_axes, ::Axes::Vertical) ? fy + _offset.y : remembered.y, 1});
}

}  // namespace Vorlane::UI
