/*
 * Loads the juicing mode into a test world and gives its tests short ways to the machine, glass,
 * vegetables and bars. The helpers start from the loaded mode, so a test calls Load before using
 * them. Each one looks its object up afresh, so nothing is cached between loads. A test that needs
 * its own levels builds records with Option and hands them to UseOptions before Load.
 */
#pragma once
// Juicing loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include "minigames/common/mode_fixture.h"
#include "minigames/common/tap_area.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_config.h"
#include "minigames/kitchen/juicing/juicing_controller.h"
#include "minigames/kitchen/juicing/juicing_mode.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"

namespace JuicingTesting {

using Tablewise::Juicing::GameController;
using Tablewise::Juicing::JuiceItem;
using Tablewise::Juicing::JuiceItemType;
using Tablewise::Juicing::JuicingController;

class JuicingFixture : public MinigameTesting::ModeFixture<Tablewise::GameModes::Juicer, GameController,
                                                           Tablewise::Juicing::Testing::JuicingPlayer,
                                                           Tablewise::Juicing::JuicingGameModeConfig> {
public:
    explicit JuicingFixture(double step = 1.0 / 60.0) : ModeFixture({.step = step}) {}

    JuicingController* Machine() const { return mode->Machine(); }
    Tablewise::Juicing::Glass* Glass() const { return Machine()->_glass; }
    JuiceItem* Item(JuiceItemType type) const { return Machine()->JuiceItems().Find(type); }
    Tablewise::Juicing::JuiceProgressBar* Bar(int i) const {
        return mode->_juiceProgressBars[static_cast<std::size_t>(i)];
    }
    // Height of the liquid's surface as the material holds it: at a fill of 0.5 it lies halfway
    // between MinLiquidVolume and MaxLiquidVolume.
    float Top() const { return Glass()->GlassMaterial()->GetVector(Tablewise::Juicing::Glass::TopPoint()).y; }
    Engine::Color LiquidColor(int id) const { return Glass()->GlassMaterial()->GetColor(id); }
};

struct Veg {
    const char* path;
    float time;
    float share;
};

// Keeps the order and any duplicates of the list, and an empty list still gives an array, not
// null.
inline nlohmann::json Option(const std::vector<Veg>& vegetables) {
    nlohmann::json model = nlohmann::json::array();
    for (const Veg& v : vegetables)
        model.push_back({{"JuiceItem", v.path}, {"GrindingTime", v.time}, {"PercentageGlass", v.share}});
    return {{"_name", "test"}, {"_model", model}};
}

}  // namespace JuicingTesting
