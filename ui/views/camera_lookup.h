#pragma once
// The few things the views ask of the UI cameras and of the screen: which camera renders a layer,
// and what makes a blocker cover the screen.
#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace Vorlane::UI {

// The camera whose own object is on `layer` (highest depth first), or none.
Engine::Camera* FindLayerCamera(int layer);
// Adds the collider that covers the screen (and what keeps it sized) to a blocker's object.
void AddBlockerParts(Engine::GameObject* go);
// Render requests of the popup and message-box layers.
void AddCameraRequest(const Engine::Object* owner, int layer);
void RemoveCameraRequest(const Engine::Object* owner, int layer);

}  // namespace Vorlane::UI
