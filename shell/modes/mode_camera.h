#pragma once
// What a mode needs of the 2D sprite camera it plays under: the object that carries it, the engine
// camera that renders through it, and its zoom factor. The UI framework's camera registry fills the
// finder (its sprite camera of a layer); until a finder is set a mode has no camera.
#include <functional>
#include <memory>

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Tablewise {

class ModeCamera {
public:
    virtual ~ModeCamera() = default;
    // False once the camera's object is gone.
    virtual bool IsAlive() const = 0;
    virtual Engine::Transform* GetTransform() const = 0;
    virtual Engine::Camera* EngineCamera() const = 0;
    virtual float ZoomFactor() const = 0;
    virtual void SetZoomFactor(float zoom) = 0;
};

// The sprite camera of `layer` (or of an object's own layer), or none.
using SpriteCameraFinder = std::function<std::shared_ptr<ModeCamera>(int layer, bool useObjectLayer)>;

class ModeCameras {
public:
    static void SetSpriteCameraFinder(SpriteCameraFinder finder);
    static std::shared_ptr<ModeCamera> GetSpriteCamera(int layer, bool useObjectLayer);
};

}  // namespace Tablewise
