#pragma once
// Juicing's registration: its config type, the vegetable templates, its painted sprites and the
// juicer scene.
#include "minigames/common/mode_registry.h"
#include "minigames/kitchen/juicing/juicing_types.h"

namespace Tablewise::Juicing {

class GameController;

Minigames::ModeRegistration Registration();

// The designer values the records leave open, in one place.
struct Design {
    // World height of the knife, where a whole vegetable rests.
    static constexpr float KnifeY = 0.9f;
    // Where vegetables wait, above the view (local to the knife).
    static constexpr float WaitingY = 1.4f;
    // How far a paused vegetable is lifted off the knife.
    static constexpr float DistanceKnife = 0.03f;
    static constexpr float HideTime = 1.5f;
    // The glass's own units: its liquid runs from MinLiquidVolume to MaxLiquidVolume.
    static constexpr float GlassScale = 0.34f;
    static constexpr float ButtonRaise = -0.05f;
    static constexpr int ProgressBars = 2;
};

// "Juicing/Carrot", "Juicing/Cucumber", ...: the template of each vegetable.
const char* JuiceItemTemplate(JuiceItemType type);

// Builds the juicer scene into the scene being loaded; returns its mode controller.
GameController* BuildScene();

}  // namespace Tablewise::Juicing
