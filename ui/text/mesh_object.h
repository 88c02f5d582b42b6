#pragma once
// The child objects a text draws besides itself: shadow and outline copies, and inline images.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "ui/text/text_info.h"

namespace Engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace Engine

namespace Vorlane::UI {

// A child scene object with a mesh filter and a mesh renderer, on the parent's layer.
class MeshObject {
public:
    MeshObject(Engine::GameObject* parent, std::shared_ptr<Engine::Material> material, const std::string& name);

    Engine::GameObject* SceneObject() const { return _sceneObject.Get(); }
    Engine::MeshFilter* MeshFilter() const;
    Engine::MeshRenderer* MeshRenderer() const;
    // Destroys the scene object at once.
    void Destroy();

private:
    Engine::Ref<Engine::GameObject> _sceneObject;
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
};

// 16-bit indices while every vertex fits them, 32-bit ones for more (a text of 16,384 characters or
// more); set before the vertices, on a cleared mesh.
void FitIndexFormat(Engine::Mesh& mesh, std::size_t vertexCount);

// The scene object of one inline image.
class Quad {
public:
    static constexpr const char* ShaderName = "Vorlane/Unlit";

    Quad(const TextInfo& record, Engine::Transform* parent, int layer, bool visible);
    ~Quad();
    Quad(const Quad&) = delete;
    Quad& operator=(const Quad&) = delete;

    // Points the image at `record` and rebuilds it with `color` at `offset`.
    void Rebuild(const TextInfo& record, Engine::Color color, Engine::Vector3 offset);
    void Rebuild(Engine::Color color, Engine::Vector3 offset);
    void SetVisible(bool visible);
    // Destroys the mesh, then the scene object, at once.
    void Destroy();

    Engine::Color Color() const { return _color; }
    // Makes the mesh again unless the colour is (approximately) the same.
    void SetColor(Engine::Color color);

    Engine::GameObject* SceneObject() const { return _sceneObject.Get(); }
    Engine::MeshRenderer* MeshRenderer() const;
    const TextInfo& Record() const { return _textInfo; }
    const std::vector<Engine::Vector3>& Vertices() const { return _vertices; }

    // Materials by texture instance id, shared by every text; emptied whenever a text is destroyed.
    static std::map<std::uint64_t, std::shared_ptr<Engine::Material>>& Materials();

private:
    void CreateSceneObject(Engine::Transform* parent, int layer, bool visible);
    void PrepareVerticesAndUv();
    void CreateMesh();
    void ApplyMaterials();

    Engine::Ref<Engine::GameObject> _sceneObject;
    TextInfo _textInfo;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    Engine::Ref<Engine::MeshFilter> _meshFilter;
    Engine::Color _color{1, 1, 1, 1};
    std::vector<Engine::Vector3> _vertices;
    std::vector<Engine::Vector2> _uv;
    std::vector<std::uint32_t> _tris;
    std::vector<Engine::Color32> _colors;
    std::shared_ptr<Engine::Mesh> _mesh;
};

}  // namespace Vorlane::UI
