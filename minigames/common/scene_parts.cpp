#include "minigames/common/scene_parts.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/engine_reset.h"

namespace Tablewise::Minigames {

namespace {
struct Materials {
    std::shared_ptr<Engine::Material> lit, sprite;
};
Materials& Shared() {
    static Materials* materials = [] {
        Engine::AddResetHook([] { Shared() = Materials{}; });
        return new Materials();
    }();
    return *materials;
}
}  // namespace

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

}  // namespace Tablewise::Minigames
