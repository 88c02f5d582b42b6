#include "ui/views/camera_lookup.h"

#include "engine/physics/physics2d.h"
#include "ui/cameras/camera_manager.h"

namespace Vorlane::UI {

Engine::Camera* FindLayerCamera(int layer) { return CameraManager::GetCamera(layer, true); }

void AddBlockerParts(Engine::GameObject* go) { go->AddComponent<Engine::BoxCollider2D>(); }

void CoverCameraView(Engine::GameObject* go, const Engine::Camera* camera) {
    auto* box = go->GetComponent<Engine::BoxCollider2D>();
    if (!box || !camera) return;
    // Generously larger than what the camera shows, so that no edge of the screen stays reachable.
    float height = camera->Orthographic() ? camera->OrthographicSize() * 2.0f : 1000.0f;
    box->SetSize({height * camera->Aspect() * 1.5f, height * 1.5f});
}

void AddCameraRequest(const Engine::Object* owner, int layer) { CameraManager::AddCameraRequest(owner, layer); }

void RemoveCameraRequest(const Engine::Object* owner, int layer) { CameraManager::RemoveCameraRequest(owner, layer); }

}  // namespace Vorlane::UI
