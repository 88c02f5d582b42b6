#pragma once
// Chef loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/serving/chef/controllers.h"
#include "minigames/serving/chef/testing/chef_player.h"
#include "ui/ui_cameras.h"
#include "ui/views/view.h"

namespace ChefTesting {

using Tablewise::Chef::GameController;
using Tablewise::Chef::MechanicController;

class ChefFixture : public ::testing::Test {
public:
    explicit ChefFixture(double step = 1.0 / 60.0)
        : world(step),
          layers(ViewLayers()),
          session(Tablewise::GameModes::Chef, [this] { world.RunFrame(); }) {
        // The message-box layer's camera, as the game's views have it: the input blocker lives there.
        int layer = Vorlane::UI::LayerManager::MessageBox();
        UiTest::MakeCamera("MessageBoxCamera", layer, 10, UiTest::Bit(layer));
    }

    GameController* Load(int option) {
        mode = dynamic_cast<GameController*>(session.Load(option));
        if (!mode) return nullptr;
        player = std::make_unique<Tablewise::Minigames::Testing::Player>(
            Engine::Camera::Main(), [this] { world.RunFrame(); }, world.Step());
        chef = std::make_unique<Tablewise::Chef::Testing::ChefPlayer>(*player, mode);
        return mode;
    }
    MechanicController* Hub() const { return mode->Mechanics(); }
    // Errors logged, less the UI framework's notes on its data assets that the tests do not ship.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (auto& m : world.Log().Messages(Engine::LogLevel::Error))
            if (m.find("Created new") == std::string::npos) errors.push_back(m);
        return errors;
    }
    bool Won() const { return session.CompletedCount() > 0; }
    bool Lost() const { return session.DefeatCount() > 0; }

    // The view layers the game's asset will give (none is shipped yet): pages 5, popups 6, message boxes 7.
    static int ViewLayers() {
        Engine::Resources::SetJson("Config/LayerManager", {{"_page", 5}, {"_popup", 6}, {"_messageBox", 7}});
        return 0;
    }

    Engine::Testing::TestWorld world;
    int layers;
    Tablewise::Minigames::Testing::ModeSession session;
    GameController* mode = nullptr;
    std::unique_ptr<Tablewise::Minigames::Testing::Player> player;
    std::unique_ptr<Tablewise::Chef::Testing::ChefPlayer> chef;
};

}  // namespace ChefTesting

#include "engine/scene/resources.h"
#include "minigames/serving/chef/chef_config.h"
#include "shell/config/game_mode_configs.h"

namespace ChefTesting {

// Replaces the shipped options with `options` (the "_options" list) for this test world, before the
// mode table is read again.
inline void UseOptions(const std::vector<nlohmann::json>& options) {
    auto shipped = Engine::Resources::LoadJson("LevelsConfig/Modes/Chef");
    ASSERT_TRUE(shipped.has_value());
    (*shipped)["_options"] = nlohmann::json(options);
    Engine::Resources::SetJson("LevelsConfig/Modes/Chef", *shipped);
    Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::ChefGameModeConfig>(Tablewise::GameModes::Chef);
}

// One option of chains of {customer, [products]}; products as numbers (0 pancake, 1 coffee, 2 jam).
inline nlohmann::json Option(float waitingTime,
                             const std::vector<std::vector<std::pair<int, std::vector<int>>>>& chains) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& chain : chains) {
        nlohmann::json customers = nlohmann::json::array();
        for (const auto& [type, products] : chain)
            customers.push_back({{"CustomerType", type}, {"ProductTypes", products}});
        data.push_back({{"Chains", customers}});
    }
    return {{"_name", "test"}, {"_waitingTime", waitingTime}, {"CustomersData", data}};
}

}  // namespace ChefTesting
