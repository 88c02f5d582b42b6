#pragma once
// FruitPeel loaded as the gameplay page loads it, with a scripted player looking through the mode
// camera. Each frame waits for the thread pool before the next one starts, so a worker's result
// always arrives in the following frame and a script plays the same way on every run.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/shapes.h"
#include "engine/runtime/thread_pool.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/cutting/fruit_peel/fruit_peel_config.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/fruit_peel_mode.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"
#include "minigames/cutting/fruit_peel/testing/fruit_peel_player.h"
#include "shell/config/game_mode_configs.h"

namespace FruitPeelTesting {

using Tablewise::FruitPeel::FruitPeelGameManager;
using Tablewise::FruitPeel::FruitPeelObject;
using Tablewise::FruitPeel::FruitPeelSceneManager;

class FruitPeelFixture : public ::testing::Test {
public:
    explicit FruitPeelFixture(double step = 1.0 / 60.0)
        : world(step), session(Tablewise::GameModes::FruitPeel, [this] { Frame(); }) {}

    void Frame() {
        world.RunFrame();
        Engine::ThreadPool::WaitIdle();
    }

    FruitPeelSceneManager* Load(int option) {
        mode = dynamic_cast<FruitPeelSceneManager*>(session.Load(option));
        if (!mode) return nullptr;
        player = std::make_unique<Tablewise::Minigames::Testing::Player>(
            Engine::Camera::Main(), [this] { Frame(); }, world.Step());
        peeler = std::make_unique<Tablewise::FruitPeel::Testing::FruitPeelPlayer>(*player, mode);
        return mode;
    }
    FruitPeelGameManager* Game() const { return mode->GameManager(); }
    FruitPeelObject* Fruit() const { return Game()->Object(); }
    bool Won() const { return session.CompletedCount() > 0; }
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (auto& m : world.Log().Messages(Engine::LogLevel::Error))
            if (m.find("Created new") == std::string::npos) errors.push_back(m);
        return errors;
    }
    // The fruit's centre on the screen.
    Engine::Vector2 FruitCentre() const {
        Engine::Vector2 min, max;
        EXPECT_TRUE(peeler->FruitOnScreen(min, max));
        return (min + max) * 0.5f;
    }

    // A single option peeling a fruit made from `mesh` (the orange's template with another shape), so
    // that a test can pick a fruit of the size it needs.
    static void UseFruit(std::function<std::shared_ptr<Engine::Mesh>()> mesh) {
        Engine::Resources::RegisterTemplate("FruitPeel/Test", [mesh](Engine::Transform* parent) {
            Engine::GameObject* go = Engine::Resources::Instantiate(Tablewise::FruitPeel::OrangeTemplate, parent);
            go->GetComponent<FruitPeelObject>()->_data->SourceMesh = mesh();
            return go;
        });
        auto shipped = Engine::Resources::LoadJson("LevelsConfig/Modes/FruitPeel");
        ASSERT_TRUE(shipped.has_value());
        (*shipped)["_options"] = nlohmann::json::array(
            {{{"_name", "test"}, {"_level", {{"FruitPrefab", "FruitPeel/Test"}}}}});
        Engine::Resources::SetJson("LevelsConfig/Modes/FruitPeel", *shipped);
        Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::FruitPeelGameModeConfig>(
            Tablewise::GameModes::FruitPeel);
    }

    Engine::Testing::TestWorld world;
    Tablewise::Minigames::Testing::ModeSession session;
    FruitPeelSceneManager* mode = nullptr;
    std::unique_ptr<Tablewise::Minigames::Testing::Player> player;
    std::unique_ptr<Tablewise::FruitPeel::Testing::FruitPeelPlayer> peeler;
};

}  // namespace FruitPeelTesting
