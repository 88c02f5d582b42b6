#include "ui/views/camera_lookup.h"

#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

Engine::Camera* FindLayerCamera(int layer) { return CameraManager::GetCamera(layer, true); }

void AddBlockerParts(Engine::GameObject* go) {}

void AddCameraRequest(const Engine::Object* owner, int layer) { CameraManager::AddCameraRequest(owner, layer); }

void RemoveCameraRequest(const Engine::Object* owner, int layer) { CameraManager::RemoveCameraRequest(owner, layer); }

}  // namespace Vorlane::UI
