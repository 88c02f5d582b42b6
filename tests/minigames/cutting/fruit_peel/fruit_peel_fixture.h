#pragma once
// FruitPeel loaded as the gameplay page loads it, with a scripted player looking through the mode
// camera. Each frame waits for the thread pool before the next one starts, so a worker's result
// always arrives in the following frame and a script plays the same way on every run.
#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/shapes.h"
#include "minigames/common/mode_fixture.h"
#include "minigames/cutting/fruit_peel/fruit_peel_config.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/fruit_peel_mode.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"

namespace FruitPeelTesting {

using Tablewise::FruitPeel::FruitPeelGameManager;
using Tablewise::FruitPeel::FruitPeelObject;
using Tablewise::FruitPeel::FruitPeelSceneManager;

// No view layers: the fruit reads the engine's pointer itself, not through the UI.
class FruitPeelFixture : public MinigameTesting::ModeFixture<Tablewise::GameModes::FruitPeel, FruitPeelSceneManager,
                                                             Tablewise::FruitPeel::Testing::FruitPeelPlayer,
                                                             Tablewise::FruitPeelGameModeConfig> {
public:
    explicit FruitPeelFixture(double step = 1.0 / 60.0)
        : ModeFixture({.step = step, .viewLayers = false, .waitForWorkers = true}) {}

    FruitPeelGameManager* Game() const { return mode->GameManager(); }
    FruitPeelObject* Fruit() const { return Game()->Object(); }
    // The fruit's centre on the screen.
    Engine::Vector2 FruitCentre() const {
        Engine::Vector2 min, max;
        EXPECT_TRUE(modePlayer->FruitOnScreen(min, max));
        return (min + max) * 0.5f;
    }

    // A single option peeling a fruit made from `mesh` (the orange's template with another shape), so
    // that a test can pick a fruit of the size it needs.
    static void UseFruit(std::function<std::shared_ptr<Engine::Mesh>()> mesh) {
        Engine::Resources::RegisterTemplate("FruitPeel/Test", [mesh](Engine::Transform* parent) {
            Engine::GameObject* go =
                Engine::Resources::Instantiate(Tablewise::FruitPeel::OrangeTemplate, parent);
            go->GetComponent<FruitPeelObject>()->_data->SourceMesh = mesh();
            return go;
        });
        UseOptions({{{"_name", "test"}, {"_level", {{"FruitPrefab", "FruitPeel/Test"}}}}});
    }
};

}  // namespace FruitPeelTesting
