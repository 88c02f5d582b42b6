#pragma once
// Small builders for scenes made in code: a lit mesh part, a sprite part, a plain node. Parts share
// one lit material whose colour is white, so each takes its colour from its mesh's vertex colours.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {
class Camera;
class Material;
class Mesh;
class MeshRenderer;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Vorlane::UI {
class UICamera;
}

namespace Tablewise::Minigames {

// The lit, vertex-coloured material every mesh part uses.
const std::shared_ptr<Engine::Material>& LitMaterial();
// The transparent sprite material, for sprites that stand in a 3D scene.
const std::shared_ptr<Engine::Material>& SpriteMaterial();

Engine::GameObject* Node(const std::string& name, Engine::Transform* parent,
                         Engine::Vector3 localPosition = {0, 0, 0});
Engine::MeshRenderer* MeshPart(const std::string& name, Engine::Transform* parent,
                               std::shared_ptr<Engine::Mesh> mesh, Engine::Vector3 localPosition = {0, 0, 0},
                               Engine::Vector3 localEuler = {0, 0, 0});
Engine::SpriteRenderer* SpritePart(const std::string& name, Engine::Transform* parent,
                                   std::shared_ptr<Engine::Sprite> sprite,
                                   Engine::Vector3 localPosition = {0, 0, 0}, int sortingOrder = 0);

// The mode's camera, "Mode Camera": perspective with a 60 degree field, tagged "MainCamera", looking
// down by `pitch` degrees from `localPosition`.
Engine::Camera* ModeCamera(Engine::Transform* parent, Engine::Vector3 localPosition, float pitch,
                           Engine::Color background);
// Lets the camera draw the mode's sprites and makes it the UI camera through which the pointer reaches
// the mode's objects by a 3D ray.
Vorlane::UI::UICamera* PointerCamera(Engine::Camera* camera);

// A wall behind a mode's scene: 16-pixel tiles in two colours, as a checkerboard or as upright
// stripes, with grout lines when a grout colour is given. Each call makes a material of its own,
// whose main texture a level may replace.
struct WallLook {
    enum class Pattern { Checker, Stripes };
    Engine::Color a, b;
    Pattern pattern = Pattern::Checker;
    bool grouted = false;
    Engine::Color grout{0, 0, 0, 1};
    Engine::Vector2 scale{1, 1};
};
std::shared_ptr<Engine::Material> WallMaterial(const std::string& name, const WallLook& look);

}  // namespace Tablewise::Minigames
