/*
 * Holds the registered cameras in two forms: a list sorted by depth, which culling-mask lookups
 * and pointer queries walk from the front, and a map from object layer to camera, which guards
 * against duplicates and serves the render requests. Registration fills both and announces the
 * host camera; removal clears both. Requests are kept per layer as a set of owners, and the first
 * and last owner switch the host camera on and off where the configuration asks for it.
 */
#include "ui/cameras/camera_manager.h"

#include <algorithm>
#include <set>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_camera.h"
#include "engine/runtime/engine_reset.h"
#include "ui/config.h"
#include "ui/views/view.h"

namespace Vorlane::UI {

Engine::Event<Engine::Camera*> CameraManager::CameraAdded;
Engine::Event<Engine::Camera*> CameraManager::CameraRemoved;
RaycastType CameraManager::_lastRaycastType = RaycastType::Physics3D;

namespace {

// Both containers hold references that can turn empty when a camera is destroyed, so readers check
// them before use.
struct Registry {
    std::vector<Engine::Ref<UICamera>> cameras;
    std::map<int, Engine::Ref<UICamera>> byLayer;
    // Made on first use with the popup and the message-box layer; no other layer gets an entry.
    std::map<int, std::vector<const void*>> requests;
    bool requestsMade = false;
};
// Created on first use, so the reset hook and other static initialisers don't depend on the order
// in which source files are initialised.
Registry& R() {
    static auto* r = new Registry();
    return *r;
}

const bool registered = [] {
    Engine::AddResetHook([] { CameraManager::Reset(); });
    return true;
}();

std::map<int, std::vector<const void*>>& Requests() {
    Registry& r = R();
    if (!r.requestsMade) {
        // The two layer numbers are asked for on first use, not during static initialisation. The
        // entries made here also act as the list of layers that accept requests.
        r.requestsMade = true;
        r.requests[LayerManager::Popup()];
        r.requests[LayerManager::MessageBox()];
    }
    return r.requests;
}

// A camera that is gone or has no host counts as depth 0, so the sort always has a number to
// compare.
float HostDepth(const Engine::Ref<UICamera>& camera) {
    UICamera* c = camera.Get();
    Engine::Camera* host = c ? c->HostCamera() : nullptr;
    return host ? host->Depth() : 0.0f;
}

}  // namespace

const char* ToString(RaycastType type) {
    switch (type) {
        case RaycastType::Physics3D:
            return "Physics3D";
        case RaycastType::Physics2D:
            return "Physics2D";
    }
    return "Unknown";
}

// Listeners of both events are dropped as well, so they must subscribe again afterwards. Clearing
// the flag makes the next request create its two layer entries anew.
void CameraManager::Reset() {
    Registry& r = R();
    r.cameras.clear();
    r.byLayer.clear();
    r.requests.clear();
    r.requestsMade = false;
    _lastRaycastType = RaycastType::Physics3D;
    CameraAdded.Clear();
    CameraRemoved.Clear();
}

bool CameraManager::RegisterCamera(UICamera* camera) {
    if (!camera) return false;
    Registry& r = R();
    int layer = camera->GetGameObject()->Layer();
    auto taken = r.byLayer.find(layer);
    // An entry whose camera has been destroyed does not block the layer; the assignment below
    // replaces it.
    if (taken != r.byLayer.end() && taken->second) {
        // A second camera on one layer would leave the registry half updated; keep the first.
        Engine::Log::Error(
            Engine::Format("[CameraManager] Layer {0} already has the UI camera {1}; {2} is not registered",
                           layer, taken->second->Name(), camera->Name()),
            camera);
        return false;
    }
    r.cameras.emplace_back(camera);
    r.byLayer[layer] = Engine::Ref<UICamera>(camera);
    std::erase_if(r.cameras, [](const Engine::Ref<UICamera>& c) { return !c; });
    // Sorting happens only on registration, so a host depth changed later takes effect in the
    // order when the next camera registers.
    std::stable_sort(r.cameras.begin(), r.cameras.end(),
                     [](const auto& a, const auto& b) { return HostDepth(a) > HostDepth(b); });
    Engine::Camera* host = camera->HostCamera();
    // Listeners run before the camera may be switched off, so they see the host in the state it
    // arrived in.
    CameraAdded.Invoke(host);
    // On a layer that is switched by requests the camera starts disabled, and a later
    // AddCameraRequest enables it.
    if (host && SwitchesCamera(layer)) host->SetEnabled(false);
    return true;
}

void CameraManager::UnRegisterCamera(UICamera* camera) {
    if (!camera) return;
    Registry& r = R();
    // Empty references are swept out along with the camera. Requests recorded for its layer stay.
    std::erase_if(r.cameras, [camera](const Engine::Ref<UICamera>& c) { return !c || c.Get() == camera; });
    // Only the entry that maps to this camera goes.
    std::erase_if(r.byLayer, [camera](const auto& entry) { return entry.second.Get() == camera; });
    CameraRemoved.Invoke(camera->HostCamera());
}

// Returns a snapshot of the live cameras, so a caller's loop is not disturbed when a camera
// registers or leaves meanwhile.
std::vector<UICamera*> CameraManager::Cameras() {
    std::vector<UICamera*> out;
    for (auto& c : R().cameras)
        if (UICamera* live = c.Get()) out.push_back(live);
    return out;
}

UICamera* CameraManager::CameraOfLayer(int layer) {
    auto& byLayer = R().byLayer;
    auto it = byLayer.find(layer);
    return it == byLayer.end() ? nullptr : it->second.Get();
}

// The list is walked in depth order, so of several cameras that render a layer the one with the
// highest depth wins.
UICamera* CameraManager::GetUiCamera(int layer, bool useObjectLayer) {
    for (auto& ref : R().cameras) {
        UICamera* c = ref.Get();
        if (!c) continue;
        if (useObjectLayer) {
            if (c->GetGameObject()->Layer() == layer) return c;
        } else {
            Engine::Camera* host = c->HostCamera();
            // Each layer is one bit of the mask: layer 5 tests 1 << 5 = 32. Masking with 31 keeps
            // the shift within the 32 bits, since a larger shift is undefined in C++.
            if (host && (host->CullingMask() & (1u << (layer & 31)))) return c;
        }
    }
    return nullptr;
}

Engine::Camera* CameraManager::GetCamera(int layer, bool useObjectLayer) {
    UICamera* c = GetUiCamera(layer, useObjectLayer);
    return c ? c->HostCamera() : nullptr;
}

Engine::Camera* CameraManager::GetCamera(const Engine::GameObject* sceneObject, bool useObjectLayer) {
    return sceneObject ? GetCamera(sceneObject->Layer(), useObjectLayer) : nullptr;
}

Engine::SpriteCamera* CameraManager::GetSpriteCamera(int layer, bool useObjectLayer) {
    UICamera* c = GetUiCamera(layer, useObjectLayer);
    return c ? c->Camera() : nullptr;
}

Engine::SpriteCamera* CameraManager::GetSpriteCamera(const Engine::GameObject* sceneObject,
                                                     bool useObjectLayer) {
    return sceneObject ? GetSpriteCamera(sceneObject->Layer(), useObjectLayer) : nullptr;
}

Engine::Vector3 CameraManager::GetWorldPosition(int layer, Engine::Vector2 screenPos) {
    Engine::Camera* camera = GetCamera(layer, false);
    if (!camera) {
        Engine::Log::Error(Engine::Format("[CameraManager] No UI camera renders layer {0}", layer));
        return {0, 0, 0};
    }
    return camera->ScreenToWorld({screenPos.x, screenPos.y, 0});
}

Engine::Vector2 CameraManager::GetScreenSizeInWorldPoints(int layer) {
    Engine::Camera* camera = GetCamera(layer, false);
    if (!camera) {
        Engine::Log::Error(Engine::Format("[CameraManager] No UI camera renders layer {0}", layer));
        return {0, 0};
    }
    // Doubling the corner gives the full size for a camera centred on the world origin: a corner
    // at (9.6, 5.4) means 19.2 by 10.8.
    Engine::Vector3 corner = camera->ScreenToWorld(
        {static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height()), 0});
    return {corner.x * 2.0f, corner.y * 2.0f};
}

// The configuration is read on each call, so a changed setting applies from the next registration
// or request.
bool CameraManager::SwitchesCamera(int layer) {
    return (layer == LayerManager::Popup() && Config::DisableCameraWhenAllPopupsClosed()) ||
           (layer == LayerManager::MessageBox() && Config::DisableCameraWhenAllMessageBoxClosed());
}

void CameraManager::AddCameraRequest(const void* owner, int layer) {
    auto& requests = Requests();
    auto entry = requests.find(layer);
    // A layer without an entry takes no requests, and the call does nothing.
    if (entry == requests.end()) return;
    auto& owners = entry->second;
    // An owner is stored once however often it asks, so a single removal releases it. The host is
    // enabled below even for an owner already in the list.
    if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    if (!SwitchesCamera(layer)) return;
    if (UICamera* c = CameraOfLayer(layer))
        if (Engine::Camera* host = c->HostCamera()) host->SetEnabled(true);
}

void CameraManager::RemoveCameraRequest(const void* owner, int layer) {
    auto& requests = Requests();
    auto entry = requests.find(layer);
    if (entry == requests.end()) return;
    auto& owners = entry->second;
    owners.erase(std::remove(owners.begin(), owners.end(), owner), owners.end());
    // The camera stays on while another owner remains: with two popups open, closing one changes
    // nothing and closing the second disables the host.
    if (!owners.empty() || !SwitchesCamera(layer)) return;
    if (UICamera* c = CameraOfLayer(layer))
        if (Engine::Camera* host = c->HostCamera()) host->SetEnabled(false);
}

void CameraManager::AddCameraRequest(const Engine::GameObject* sceneObject) {
    // The layer is read at the time of the call, and the object's own address is the owner. Add
    // and remove must therefore use the same object while it is on the same layer; a component and
    // its game object count as two owners.
    if (sceneObject) AddCameraRequest(static_cast<const void*>(sceneObject), sceneObject->Layer());
}
void CameraManager::AddCameraRequest(const Engine::Component* component) {
    if (component) AddCameraRequest(static_cast<const void*>(component), component->GetGameObject()->Layer());
}
void CameraManager::RemoveCameraRequest(const Engine::GameObject* sceneObject) {
    if (sceneObject) RemoveCameraRequest(static_cast<const void*>(sceneObject), sceneObject->Layer());
}
void CameraManager::RemoveCameraRequest(const Engine::Component* component) {
    if (component)
        RemoveCameraRequest(static_cast<const void*>(component), component->GetGameObject()->Layer());
}

int CameraManager::CameraRequestCount(int layer) {
    auto& requests = Requests();
    auto entry = requests.find(layer);
    // Layers that take no requests report 0, just like a layer with no owners.
    return entry == requests.end() ? 0 : static_cast<int>(entry->second.size());
}

}  // namespace Vorlane::UI
