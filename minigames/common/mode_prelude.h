#pragma once
// What every mode's scene builder (<mode>_mode.cpp) starts with: the engine's scene, render and
// physics pieces, the kit's builders, and the short names the builders use. Inside the mode's
// namespace: `using namespace Minigames::Prelude;`.
#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "minigames/common/mode_registry.h"
#include "minigames/common/scene_parts.h"
#include "minigames/common/sprite_library.h"
#include "minigames/common/tap_area.h"
#include "ui/cameras/ui_camera.h"

namespace Tablewise::Minigames::Prelude {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;
using Minigames::MeshPart;
using Minigames::Node;
using Minigames::SpriteCanvas;
using Minigames::SpriteLibrary;
using Minigames::SpritePart;
namespace Shapes = Engine::Shapes;

}  // namespace Tablewise::Minigames::Prelude
