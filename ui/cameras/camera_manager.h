#pragma once
// The registry of UI cameras, highest host depth first: which camera renders a layer, the pointer's
// ray through the cameras, and render requests that keep the popup and message-box cameras on only
// while something on their layer needs them.
#include <map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "ui/cameras/ui_camera.h"

namespace Vorlane::UI {

class CameraManager {
public:
    // With the host camera (null when it is already gone).
    static Engine::Event<Engine::Camera*> CameraAdded;
    static Engine::Event<Engine::Camera*> CameraRemoved;

    // A camera on a layer that already has one is refused with an error and changes nothing (false).
    static bool RegisterCamera(UICamera* camera);
    static void UnRegisterCamera(UICamera* camera);

    // The registered cameras, highest host depth first (equal depths keep no defined order).
    static std::vector<UICamera*> Cameras();
    // The camera registered for an object layer, or null.
    static UICamera* CameraOfLayer(int layer);

    // With useObjectLayer, the first camera whose own object is on the layer; without, the first whose
    // host camera's culling mask has the layer. Null when none matches.
    static Engine::Camera* GetCamera(int layer, bool useObjectLayer);
    static Engine::Camera* GetCamera(const Engine::GameObject* sceneObject, bool useObjectLayer);
    static Engine::SpriteCamera* GetSpriteCamera(int layer, bool useObjectLayer);
    static Engine::SpriteCamera* GetSpriteCamera(const Engine::GameObject* sceneObject, bool useObjectLayer);

    // The first camera, from the highest depth down, whose query finds a collider under the point.
    static RaycastResult Raycast(Engine::Vector2 screenPos);
    // The first 2D collider under the point, camera by camera; its component T (null when it has none).
    template <class T>
    static T* Raycast2D(Engine::Vector2 screenPos) {
        Engine::GameObject* found = Raycast2DObject(screenPos);
        return found ? found->GetComponent<T>() : nullptr;
    }
    static Vorlane::UI::RaycastType LastRaycastType() { return _lastRaycastType; }

    // The layer's camera (culling-mask rule) turns (x, y, 0) from screen to world. A layer that no
    // camera renders logs an error and gives zero.
    static Engine::Vector3 GetWorldPosition(int layer, Engine::Vector2 screenPos);
    // Twice the world x and y of the screen's far corner as the layer's camera sees it.
    static Engine::Vector2 GetScreenSizeInWorldPoints(int layer);

    // Only the popup and message-box layers take requests. Owners are compared by identity.
    static void AddCameraRequest(const void* owner, int layer);
    static void AddCameraRequest(const Engine::GameObject* sceneObject);
    static void AddCameraRequest(const Engine::Component* component);
    static void RemoveCameraRequest(const void* owner, int layer);
    static void RemoveCameraRequest(const Engine::GameObject* sceneObject);
    static void RemoveCameraRequest(const Engine::Component* component);
    static int CameraRequestCount(int layer);

    static void Reset();

private:
    static UICamera* GetUiCamera(int layer, bool useObjectLayer);
    static Engine::GameObject* Raycast2DObject(Engine::Vector2 screenPos);
    static bool SwitchesCamera(int layer);

    static Vorlane::UI::RaycastType _lastRaycastType;
};

}  // namespace Vorlane::UI
