#pragma once
// The curling strip of peel that follows the finger: removed pieces are copied into it where they sit
// on the fruit (on a worker), then it curls and drifts while the finger moves, and falls away when the
// peeling stops. A strip mesh is cut every 30000 indices so that each upload stays bounded.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"

namespace Engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace Engine

namespace Tablewise::FruitPeel {

class PeelMeshPieceModifier;

class PeelPiece : public Engine::Behaviour {
public:
    void OnCreate() override;
    void Init(std::shared_ptr<Engine::Mesh> mesh, std::shared_ptr<Engine::Material> material);
    Engine::MeshFilter* Filter() const { return _meshFilter; }

private:
    Engine::MeshFilter* _meshFilter = nullptr;
    Engine::MeshRenderer* _meshRenderer = nullptr;
};

class FruitPeel : public Engine::Behaviour {
public:
    static constexpr int TrisPerPiece = 30000;

    // The content of the mesh being filled. Shared with the worker that fills it.
    struct Lists {
        std::vector<Engine::Vector3> verticies;
        std::vector<std::uint32_t> triangles;
        std::vector<Engine::Vector2> uvs;
    };

    void OnCreate() override;
    void OnDestroy() override;

    // Copies the pieces into the strip as they sit on the fruit now (`sourceMatrix`: the fruit's
    // local-to-world). `pieceOwner` keeps the pieces alive while the worker writes their strip fields.
    Engine::Task<> Push(std::vector<PeelMeshPieceModifier*> removed, Engine::Matrix4 sourceMatrix,
                        std::shared_ptr<const void> pieceOwner);
    void Move(Engine::Vector3 point);
    void Stop();

    int Id() const { return _id; }
    int PushIndex() const { return _pushIndex; }
    const std::shared_ptr<Engine::Mesh>& CurrentMesh() const { return _mesh; }
    const Lists& Content() const { return *_lists; }

    // Designer values.
    Engine::Transform* _pointContainer = nullptr;
    Engine::Transform* _offsetContainer = nullptr;
    Engine::Transform* _rotationContainer = nullptr;
    Engine::Transform* _container = nullptr;
    std::shared_ptr<Engine::Material> _material;
    Engine::Vector3 _offset{0, 0, 0};
    float _rotation = 0;
    Engine::Vector3 _force{0, 0, 0};

private:
    static void AddPiece(Lists& lists, PeelMeshPieceModifier& piece, const Engine::Matrix4& source,
                         const Engine::Matrix4& target, int id, int pushIndex);
    void CreatePeelPiece();

    inline static int _nextId = 0;
    int _id = 0;
    int _pushIndex = 0;
    std::shared_ptr<Engine::Mesh> _mesh;
    PeelPiece* _piece = nullptr;
    std::shared_ptr<Lists> _lists;
    Engine::Tween _stopTween;
};

}  // namespace Tablewise::FruitPeel
