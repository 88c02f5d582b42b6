#pragma once
// Chef's level records as authored in "LevelsConfig/Modes/Chef":
//   {"ProductsInBubble": [{"ProductType": 0, "Sprite": "Chef/Icons/Pancake"}, ...],
//    "_options": [{"_name", "_wallTexture", "_waitingTime": 60,
//                  "CustomersData": [{"Chains": [{"CustomerType": 0, "ProductTypes": [0, 1]}]}]}]}
// A sprite is the path of a sprite drawn in code (Minigames::SpriteLibrary).
#include <memory>
#include <string>
#include <vector>

#include "minigames/serving/chef/chef_types.h"
#include "shell/modes/base_game_mode_config.h"

namespace Engine {
class Sprite;
}

namespace Tablewise {

class ChefOptionConfig : public BaseGameModeOption {
public:
    struct CustomerData {
        Chef::CustomerType CustomerType = Chef::CustomerType::Customer1;
        std::vector<Chef::ProductType> ProductTypes;
    };
    struct CustomerChain {
        std::vector<CustomerData> Chains;
    };

    float WaitingTime() const { return _waitingTime; }
    std::vector<CustomerChain> CustomersData;

    void ReadJson(const nlohmann::json& json) override;

    float _waitingTime = 60.0f;
};

class ChefGameModeConfig : public BaseGameModeConfigOptions<ChefOptionConfig> {
public:
    struct BubbleProductUI {
        Chef::ProductType ProductType = Chef::ProductType::Pancake;
        std::shared_ptr<Engine::Sprite> Sprite;
    };

    std::vector<BubbleProductUI> ProductsInBubble;

    void ReadJson(const nlohmann::json& json) override;
};

namespace Chef {
using CustomerChain = ChefOptionConfig::CustomerChain;
using CustomerData = ChefOptionConfig::CustomerData;
using BubbleProductUI = ChefGameModeConfig::BubbleProductUI;

// The option data the figures and bubbles rely on, checked where a level is built: every problem is
// logged as an authoring error and a copy that can be played is returned. A chain of several
// customers keeps at most `slotCount` − 1 of them (slot 0 is the lone customer's); an order keeps
// each product type once; unknown product or customer kinds are dropped. A customer who orders
// nothing stays (and can never be served), but is reported.
std::vector<CustomerChain> CheckChains(const std::vector<CustomerChain>& chains, int slotCount);
}  // namespace Chef

}  // namespace Tablewise
