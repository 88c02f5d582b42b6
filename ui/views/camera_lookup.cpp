#include "ui/views/camera_lookup.h"

#include <algorithm>

namespace Vorlane::UI {

Engine::Camera* FindLayerCamera(int layer) {
    Engine::Camera* best = nullptr;
    for (Engine::Camera* camera : Engine::FindObjectsOfType<Engine::Camera>()) {
        if (camera->GetGameObject()->Layer() != layer) continue;
        if (!best || camera->Depth() > best->Depth()) best = camera;
    }
    return best;
}

void AddBlockerParts(Engine::GameObject* go) {}
void AddCameraRequest(const Engine::Object* owner, int layer) {}
void RemoveCameraRequest(const Engine::Object* owner, int layer) {}

}  // namespace Vorlane::UI
