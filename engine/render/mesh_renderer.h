#pragma once
// A mesh filter holds the mesh an object shows; a mesh renderer draws it, one draw per sub-mesh with
// the material of the same slot (the last material serves the slots past the end of the list).
#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace Engine {

class MeshFilter final : public Component {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _own = false;
    }
    // The filter's own copy of the shared mesh, made on first request (a new empty mesh when there is
    // none); later requests return the same copy.
    Mesh* GetMesh();
    bool HasOwnMesh() const { return _own; }

private:
    std::shared_ptr<Mesh> _mesh;
    bool _own = false;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() { SetSharedMaterial(Engine::Material::Default()); }
    explicit MeshRenderer(std::shared_ptr<Engine::Material> material) {
        SetSharedMaterial(std::move(material));
    }

    // The mesh of the object's mesh filter, or null.
    Mesh* DrawnMesh() const;
    Engine::Bounds GetLocalBounds() const override;
    int DrawCount() const override;
};

}  // namespace Engine
