#pragma once
// A depth-mask quad with a collider behind it that stops the pointer over its area. Needs a mesh
// filter and a mesh renderer on its object.
#include <array>
#include <cstdint>
#include <memory>

#include "ui/cameras/anchor.h"
#include "ui/element.h"

namespace Engine {
class BoxCollider2D;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace Engine

namespace Vorlane::UI {

class Mask : public Element {
public:
    // The material asset: {"shader": "<shader name>"}.
    static constexpr const char* MaterialPath = "Materials/DepthMask";
    static constexpr std::array<Engine::Vector2, 4> Uv{
        {Engine::Vector2(0, 0), Engine::Vector2(1, 0), Engine::Vector2(0, 1), Engine::Vector2(1, 1)}};
    static constexpr std::array<std::uint32_t, 6> Indices{0, 3, 1, 2, 3, 0};

    explicit Mask(Engine::Vector2 meshSize = {1, 1}, bool useBoxCollider = true)
        : _useBoxCollider(useBoxCollider), _meshSize(meshSize) {}

    Engine::Vector2 MeshSize() const { return _meshSize; }
    void SetMeshSize(Engine::Vector2 size);

    // Fills the quad from the anchor, size and depth, then places or removes the blocking collider.
    void Build();
    Engine::BoxCollider2D* BlockingCollider();

    Vorlane::Anchor Anchor = Vorlane::Anchor::MiddleCenter;
    float Depth = 1;

    void OnCreate() override { Build(); }
    void OnDestroy() override;

private:
    void Fill(Engine::Mesh& mesh);

    bool _useBoxCollider = true;
    Engine::Vector2 _meshSize{1, 1};
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    Engine::Ref<Engine::BoxCollider2D> _blockingCollider;
    std::shared_ptr<Engine::Mesh> _ownMesh;
};

}  // namespace Vorlane::UI
