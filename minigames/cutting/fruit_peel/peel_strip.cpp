/*
 * Copies removed shell pieces into a growing mesh and moves the resulting strip. Each push
 * converts its pieces on a worker, appends them to the current lists and uploads those lists
 * whole, then opens a fresh mesh with fresh lists once the current ones are long enough. Move
 * turns and drifts the container the meshes hang under; Stop shrinks the strip and destroys its
 * object.
 */
#include "minigames/cutting/fruit_peel/peel_strip.h"

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/tween/tweens.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"

namespace Tablewise::FruitPeel {

using Engine::Vector3;

void PeelPiece::OnCreate() {
    _meshFilter = GetGameObject()->AddComponent<Engine::MeshFilter>();
    _meshRenderer = GetGameObject()->AddComponent<Engine::MeshRenderer>();
}

void PeelPiece::Init(std::shared_ptr<Engine::Mesh> mesh, std::shared_ptr<Engine::Material> material) {
    _meshFilter->SetSharedMesh(std::move(mesh));
    _meshRenderer->SetSharedMaterial(std::move(material));
}

void FruitPeel::OnCreate() {
    CreatePeelPiece();
    _id = _nextId++;
    if (_offsetContainer) _offsetContainer->SetLocalPosition(_offset);
}

void FruitPeel::OnDestroy() {
    _stopTween.Kill();
}

void FruitPeel::CreatePeelPiece() {
    _mesh = Engine::Mesh::Create("PeelPiece");
    // Each slot is its own vertex and the length is tested only after a push, so a mesh can
    // outgrow 16-bit indices (65535): 1250 pieces held plus 1500 pushed make 66000.
    _mesh->SetIndexFormat(Engine::IndexFormat::UInt32);
    _mesh->MarkDynamic();
    Engine::GameObject* go = Engine::GameObject::Create("PeelPiece", _container ? _container : GetTransform());
    Engine::Transform* t = go->GetTransform();
    // An identity local transform makes the mesh's space the container's own, which is the space
    // Push converts the vertices into.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    _piece = go->AddComponent<PeelPiece>();
    _piece->Init(_mesh, _material);
    // A worker of the last push may still hold the old lists; the new mesh starts from fresh ones.
    _lists = std::make_shared<Lists>();
    _lists->verticies.reserve(60000);
    _lists->triangles.reserve(60000);
    _lists->uvs.reserve(60000);
}

void FruitPeel::AddPiece(Lists& lists, PeelMeshPieceModifier& piece, const Engine::Matrix4& source,
                         const Engine::Matrix4& target, int id, int pushIndex) {
    // The rightmost applies first: fruit-local to world, then world to container-local.
    const Engine::Matrix4 toStrip = target * source;
    for (int k = 0; k < 3; ++k) {
        VertexInfo& outer = piece.Converted.GetVertexInfo(k);
        VertexInfo& inner = piece.Converted.GetVertexInfo(k + 3);
        outer.Position = Vector3(toStrip * Engine::Vector4(outer.SourcePosition, 1.0f));
        inner.Position = Vector3(toStrip * Engine::Vector4(inner.SourcePosition, 1.0f));
    }
    // Taken before the append, so a second piece gets indices 24 to 47. No vertex is shared, so
    // each triangle keeps its own normal and UVs.
    const auto first = static_cast<std::uint32_t>(lists.verticies.size());
    for (int slot = 0; slot < 24; ++slot) {
        VertexInfo& corner = piece.Converted[slot];
        lists.verticies.push_back(corner.Position);
        lists.uvs.push_back(piece.Triangle->GetUv(slot));
        lists.triangles.push_back(first + static_cast<std::uint32_t>(slot));
        corner.Added = true;
    }
    piece.IsConverted = true;
    piece.AddedToPeelIndex = id;
    piece.PushIndex = pushIndex;
}

Engine::Task<> FruitPeel::Push(std::vector<PeelMeshPieceModifier*> removed, Engine::Matrix4 sourceMatrix,
                               std::shared_ptr<const void> pieceOwner) {
    const Engine::Matrix4 target = _container->WorldToLocalMatrix();
    std::shared_ptr<Lists> lists = _lists;
    const int id = _id, pushIndex = _pushIndex;
    // Named first: GCC 12 frees a lambda's captures early inside a temporary awaited in place.
    Engine::Task<> work = Engine::RunOnThreadPool([lists, removed, sourceMatrix, target, id, pushIndex, pieceOwner] {
        for (PeelMeshPieceModifier* piece : removed) AddPiece(*lists, *piece, sourceMatrix, target, id, pushIndex);
    });
    co_await work;
    _mesh->SetVertices(lists->verticies);
    _mesh->SetTriangles(lists->triangles, 0);
    _mesh->SetUv(lists->uvs);
    _mesh->RecalculateNormals();
    ++_pushIndex;
    // 1250 pieces give exactly 30000 indices and stay; 1251 give 30024 and the next push starts a
    // new mesh. The full one remains under the container and moves on with it.
    if (static_cast<int>(lists->triangles.size()) > TrisPerPiece) CreatePeelPiece();
}

void FruitPeel::Move(Vector3 point) {
    _pointContainer->SetPosition(point);
    _pointContainer->LookAt({0, 0, 0});
    const float dt = Engine::Time::DeltaTime();
    // Works out to (0, -z, y), square to both the point and the X axis. A point on the X axis
    // gives zero, which is no axis to turn about.
    Vector3 axis = glm::cross(point, Vector3(-1, 0, 0));
    if (glm::dot(axis, axis) > 1e-12f)
        _container->RotateAround(_rotationContainer->Position(), axis, _rotation * dt);
    _container->Translate(_force * dt, Engine::Space::World);
}

void FruitPeel::Stop() {
    // A second call during the fall would start a competing tween and destroy the object twice.
    if (_stopTween.IsActive()) return;
    Engine::Transform* t = GetTransform();
    Engine::GameObject* go = GetGameObject();
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.Join(Engine::Tweens::Move(t, {0, -1, -1}, 1.0f).SetEase(Engine::Ease::OutCubic));
    sequence.Join(Engine::Tweens::Scale(t, 0.0f, 1.0f).SetEase(Engine::Ease::OutCubic));
    sequence.SetTarget(go).OnComplete([go] { Engine::Destroy(go); });
    _stopTween = sequence;
}

}  // namespace Tablewise::FruitPeel
