#pragma once
// Mochi's registration: its config type, its painted sprites and the mortar scene.
#include "minigames/common/mode_registry.h"

namespace Tablewise::Mochi {

class GameController;

Minigames::ModeRegistration Registration();

// The designer values the records leave open, in one place.
struct Design {
    // The hammer's strike clip: the head comes down in 0.12 s and is raised again by 0.45 s.
    static constexpr float StrikeLength = 0.45f;
    static constexpr float StrikeImpact = 0.12f / StrikeLength;
    // The hand's beat: in over the cake, a press at its middle, back out.
    static constexpr float BeatLength = 0.5f;
    static constexpr float BeatPress = 0.5f;
    static constexpr float HammerPause = 0.14f;  // after each strike's start
};

// Builds the mortar scene into the scene being loaded; returns its mode controller.
GameController* BuildScene();

}  // namespace Tablewise::Mochi
