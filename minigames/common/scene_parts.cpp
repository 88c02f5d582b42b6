/*
 * Builds the common pieces of a scene made in code. MeshPart, SpritePart and ModeCamera each start
 * from Node and add their components to it. Mesh parts draw with one lit material, made on first
 * use and kept in a shared store that an engine reset empties. PointerCamera extends a camera that
 * already exists, while WallMaterial paints a new texture and material on each call.
 */
#include "minigames/common/scene_parts.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/engine_reset.h"
#include "ui/cameras/ui_camera.h"

namespace Tablewise::Minigames {

namespace {
// Both pointers stay null until their getter is first called, and a reset makes them null again.
struct Materials {
    std::shared_ptr<Engine::Material> lit, sprite;
};
// The store is created on the first call and never deleted, so no destructor releases materials
// while the program exits. The reset hook calls this function again, so it must not run until the
// initialiser has finished.
Materials& Shared() {
    static Materials* materials = [] {
        Engine::AddResetHook([] { Shared() = Materials{}; });
        return new Materials();
    }();
    return *materials;
}
}  // namespace

// Returns a reference to the shared slot, which a reset empties; copy the pointer to keep the
// material alive. A change made to this material shows on every part that uses it.
const std::shared_ptr<Engine::Material>& LitMaterial() {
    auto& m = Shared().lit;
    if (!m) {
        m = Engine::Material::Create("Engine/Lit");
        m->SetName("Parts-Lit");
        m->SetColor(Engine::Color::White());
    }
    return m;
}

const std::shared_ptr<Engine::Material>& SpriteMaterial() {
    auto& m = Shared().sprite;
    if (!m) m = Engine::Material::DefaultSprite();
    return m;
}

Engine::GameObject* Node(const std::string& name, Engine::Transform* parent, Engine::Vector3 localPosition) {
    Engine::GameObject* go = Engine::GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(localPosition);
    return go;
}

Engine::MeshRenderer* MeshPart(const std::string& name, Engine::Transform* parent,
                               std::shared_ptr<Engine::Mesh> mesh, Engine::Vector3 localPosition,
                               Engine::Vector3 localEuler) {
    Engine::GameObject* go = Node(name, parent, localPosition);
    go->GetTransform()->SetLocalEulerAngles(localEuler);
    go->AddComponent<Engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    return go->AddComponent<Engine::MeshRenderer>(LitMaterial());
}

Engine::SpriteRenderer* SpritePart(const std::string& name, Engine::Transform* parent,
                                   std::shared_ptr<Engine::Sprite> sprite, Engine::Vector3 localPosition,
                                   int sortingOrder) {
    Engine::GameObject* go = Node(name, parent, localPosition);
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetSortingOrder(sortingOrder);
    return renderer;
}

Engine::Camera* ModeCamera(Engine::Transform* parent, Engine::Vector3 localPosition, float pitch,
                           Engine::Color background) {
    Engine::GameObject* cameraObject = Node("Mode Camera", parent, localPosition);
    cameraObject->GetTransform()->SetLocalEulerAngles({pitch, 0, 0});
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(false);
    camera->SetFieldOfView(60);
    camera->SetBackgroundColor(background);
    // The mode's own layer: the page, popup and message-box layers have orthographic cameras of their
    // own, and drawn again in perspective they would cover the level.
    camera->SetCullingMask(1u << 0);
    return camera;
}

// The camera must already sit on a game object, since both components are added beside it.
Vorlane::UI::UICamera* PointerCamera(Engine::Camera* camera) {
    Engine::GameObject* cameraObject = camera->GetGameObject();
    cameraObject->AddComponent<Engine::SpriteCamera>();
    auto* uiCamera = cameraObject->AddComponent<Vorlane::UI::UICamera>();
    uiCamera->SetRaycastType(Vorlane::UI::RaycastType::Physics3D);
    return uiCamera;
}

std::shared_ptr<Engine::Material> WallMaterial(const std::string& name, const WallLook& look) {
    // 64 pixels hold four tiles each way, an even number, so the two colours still alternate where
    // one copy of the texture meets the next.
    constexpr int Size = 64, Tile = 16;
    auto texture = Engine::Texture2D::Create(Size, Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // Integer division gives the tile's column and row. Pixel (20, 5) is in column 1, row
            // 0: the sum is odd, so a checkerboard gives it colour b. Stripes look at the column
            // alone.
            bool first = look.pattern == WallLook::Pattern::Stripes ? (x / Tile) % 2 == 0
                                                                    : ((x / Tile) + (y / Tile)) % 2 == 0;
            // Grout takes the first pixel row and column of each tile (0, 16, 32 and 48), so the
            // lines are one pixel wide and replace the tile's colour.
            bool grout = look.grouted && (x % Tile == 0 || y % Tile == 0);
            texture->SetPixel(x, y, grout ? look.grout : first ? look.a : look.b);
        }
    texture->Apply();
    auto material = Engine::Material::Create("Engine/UnlitTexture");
    material->SetName(name);
    material->SetMainTexture(texture);
    if (look.scale != Engine::Vector2{1, 1}) material->SetMainTextureScale(look.scale);
    return material;
}

}  // namespace Tablewise::Minigames
