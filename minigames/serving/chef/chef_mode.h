#pragma once
// Chef's registration: its config type, the templates of its figures, bubbles, products and clocks,
// its painted sprites and the counter scene.
#include "engine/core/game_object.h"
#include "minigames/common/mode_registry.h"

namespace Tablewise::Chef {

class GameController;

Minigames::ModeRegistration Registration();

// The designer values the records leave open, in one place.
struct Design {
    static constexpr float PancakePreparing = 3.0f;
    static constexpr float PancakeCombustion = 11.0f;
    static constexpr float PancakeStartBouncing = 4.0f;
    static constexpr float CoffeePreparing = 4.0f;
    static constexpr float DoughPlateOffsetZ = 0.03f;
    static constexpr float JamPlateScaleFactor = 1.15f;
    static constexpr int Hotplates = 2;
    static constexpr int TrayPlates = 3;
    // How far left and right of the centre the two customers of a pair stand.
    static constexpr float PairSpacing = 0.6f;
};

// Resource paths of the templates.
inline constexpr const char* PancakeTemplate = "Chef/Pancake";
inline constexpr const char* CoffeeTemplate = "Chef/Coffee";
inline constexpr const char* TimerTemplate = "Chef/Timer";
inline constexpr const char* BubbleTemplate = "Chef/Bubble";
inline constexpr const char* BubbleIconTemplate = "Chef/BubbleIcon";
// "Chef/Customer1" to "Chef/Customer4".
const char* CustomerTemplate(int index);

// Builds the counter scene into the scene being loaded; returns its mode controller.
GameController* BuildScene();

}  // namespace Tablewise::Chef
