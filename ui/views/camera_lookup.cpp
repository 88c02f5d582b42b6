#include "ui/views/camera_lookup.h"

#include "engine/physics/physics2d.h"
#include "ui/cameras/box_collider2d_scaler.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

Engine::Camera* FindLayerCamera(int layer) {
    return CameraManager::GetCamera(layer, true);
}

// The scaler is added while the template is switched off, so it starts with each copy that is shown.
void AddBlockerParts(Engine::GameObject* go) {
    go->AddComponent<Engine::BoxCollider2D>();
    go->AddComponent<BoxCollider2DScaler>();
}

void AddCameraRequest(const Engine::Object* owner, int layer) {
    CameraManager::AddCameraRequest(owner, layer);
}

void RemoveCameraRequest(const Engine::Object* owner, int layer) {
    CameraManager::RemoveCameraRequest(owner, layer);
}

}  // namespace Vorlane::UI
