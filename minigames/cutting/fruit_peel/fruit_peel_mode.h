#pragma once
// FruitPeel's registration: its config type, the fruit and peel-strip templates and the scene (a
// fruit spinning over a cutting board, seen from the front).
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "minigames/common/mode_registry.h"

namespace Engine {
class Mesh;
}

namespace Tablewise::FruitPeel {

class FruitPeelSceneManager;

Minigames::ModeRegistration Registration();

// The designer values the records leave open, in one place.
struct Design {
    // In the fruit's mesh units (the fruits are about 1 across).
    static constexpr float RemoveRange = 0.1f;
    static constexpr float CameraZ = -2.6f;
    static constexpr float CameraY = 0.2f;
    static constexpr float CameraPitch = 4.0f;
    // The strip: where it curls about, how fast, and how it drifts while the finger moves.
    static constexpr float PeelRotation = 160.0f;
};

// Resource paths of the fruit templates (the option records name them) and their strips.
inline constexpr const char* OrangeTemplate = "FruitPeel/Orange";
inline constexpr const char* AppleTemplate = "FruitPeel/Apple";
inline constexpr const char* PearTemplate = "FruitPeel/Pear";

// The fruits' source meshes, made in code: a dimpled, slightly flattened sphere for the orange and
// turned outlines for the apple and the pear, coloured with their peel.
std::shared_ptr<Engine::Mesh> OrangeMesh();
std::shared_ptr<Engine::Mesh> AppleMesh();
std::shared_ptr<Engine::Mesh> PearMesh();

// Builds the scene into the scene being loaded; returns its mode controller.
FruitPeelSceneManager* BuildScene();

}  // namespace Tablewise::FruitPeel
