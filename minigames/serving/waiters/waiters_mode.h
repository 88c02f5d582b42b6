#pragma once
// Waiters' registration: its config type, the route element, the level templates and the
// restaurant floor seen from above.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "minigames/common/mode_registry.h"
#include "minigames/serving/waiters/route.h"

namespace Tablewise::Waiters {

class WaitersSceneManager;

Minigames::ModeRegistration Registration();

// The designer values the records leave open, in one place.
struct Design {
    static constexpr float MoveSpeed = 1.4f;  // world units per second
    static constexpr float RibbonWidth = 0.22f;
    static constexpr float LineWidth = 0.08f;
    static constexpr float FloorWidth = 4.6f;
    static constexpr float FloorDepth = 11.0f;
    // High enough that every layout fits below the HUD's bands, and that far towards the tables
    // that they stand clear of them.
    static constexpr float CameraHeight = 9.8f;
    static constexpr float CameraZ = 0.95f;
};

inline constexpr const char* WaiterLineTemplate = "Waiters/WaiterLine";

// A level as laid out on the floor (x, z): where each waiter stands, where each table is, the
// potted plants a walking waiter must not touch and the wet patch that erases a route.
struct LevelLayout {
    struct Place {
        WaiterType type;
        Engine::Vector2 at;
    };
    std::string path;
    std::vector<Place> waiters;
    std::vector<Place> tables;
    std::vector<Engine::Vector2> plants;
    bool hasWetFloor = false;
    Engine::Vector2 wetFloorAt{0, 0}, wetFloorSize{0, 0};
    Engine::Color wallTop, wallLine;
};
const std::vector<LevelLayout>& Levels();

// Builds the restaurant scene into the scene being loaded; returns its mode controller.
WaitersSceneManager* BuildScene();

}  // namespace Tablewise::Waiters
