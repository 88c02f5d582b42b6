#pragma once
// Stands in for the cut-off shaders of the juice and the vegetables: before the frame is drawn it
// flattens the part of its mesh beyond a level onto that level, so the liquid ends at its top, the
// overflow runs down as far as its mask lets it and a vegetable ends where it has been ground. The
// level comes from the material values the game writes; the look follows them, nothing else.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {
class Mesh;
class MeshFilter;
}  // namespace Engine

namespace Tablewise::Minigames {

class MeshCut : public Engine::Behaviour {
public:
    // Keep what lies below the level (a liquid's top), or above it (a vegetable's cut).
    enum class Keep { Below, Above };

    // The level, as a y of this object's mesh.
    std::function<float()> _level;
    Keep _keep = Keep::Above;

    void OnCreate() override;
    void OnLateUpdate() override;
    // Applies the level now (the frame does it before drawing).
    void Apply();
    float AppliedLevel() const { return _applied; }
    // The mesh's extent along y after the cut (0 when nothing is left).
    float VisibleHeight() const { return _visibleHeight; }

private:
    Engine::MeshFilter* _filter = nullptr;
    std::shared_ptr<Engine::Mesh> _mesh;
    std::vector<Engine::Vector3> _vertices, _normals;
    float _applied = 0;
    float _visibleHeight = 0;
    bool _hasApplied = false;
};

// Cuts the part's mesh at a height given in another space (what a material value names: the space a
// tool or an item moves in), turned into the part's own y every frame; no space is the world.
MeshCut* CutAtLevel(Engine::GameObject* part, std::function<Engine::Transform*()> space,
                    std::function<float()> height, MeshCut::Keep keep);

}  // namespace Tablewise::Minigames
