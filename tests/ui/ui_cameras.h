#pragma once
// UI cameras for tests: an engine camera, a sprite camera and a UI camera on one object.
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_camera.h"
#include "ui/cameras/ui_camera.h"

namespace UiTest {

struct TestCamera {
    Engine::GameObject* object = nullptr;
    Engine::Camera* host = nullptr;
    Engine::SpriteCamera* sprite = nullptr;
    Vorlane::UI::UICamera* ui = nullptr;
};

// An orthographic camera at (x, y, -10) looking towards +z, native 1080 by 2340 at 100 pixels per unit.
inline TestCamera MakeCamera(const std::string& name, int layer, float depth, std::uint32_t cullingMask,
                             bool orthographic = true, Engine::Vector2 at = {0, 0}) {
    TestCamera c;
    c.object = Engine::GameObject::Create(name);
    c.object->SetLayer(layer);
    c.object->GetTransform()->SetPosition({at.x, at.y, -10});
    c.host = c.object->AddComponent<Engine::Camera>();
    c.host->SetOrthographic(orthographic);
    c.host->SetDepth(depth);
    c.host->SetCullingMask(cullingMask);
    c.sprite = c.object->AddComponent<Engine::SpriteCamera>();
    c.ui = c.object->AddComponent<Vorlane::UI::UICamera>();
    return c;
}

inline constexpr std::uint32_t Bit(int layer) {
    return 1u << layer;
}

}  // namespace UiTest
