#pragma once
// Chef loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include "minigames/common/mode_fixture.h"
#include "minigames/serving/chef/chef_config.h"
#include "minigames/serving/chef/controllers.h"
#include "minigames/serving/chef/testing/chef_player.h"

namespace ChefTesting {

using Tablewise::Chef::GameController;
using Tablewise::Chef::MechanicController;

class ChefFixture : public MinigameTesting::ModeFixture<Tablewise::GameModes::Chef, GameController,
                                                        Tablewise::Chef::Testing::ChefPlayer,
                                                        Tablewise::ChefGameModeConfig> {
public:
    explicit ChefFixture(double step = 1.0 / 60.0) : ModeFixture({.step = step}) {}

    MechanicController* Hub() const { return mode->Mechanics(); }
};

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
