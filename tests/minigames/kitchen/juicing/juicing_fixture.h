#pragma once
// Juicing loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include <memory>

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

class JuicingFixture : public MinigameTesting::ModeFixture<GameController> {
public:
    explicit JuicingFixture(double step = 1.0 / 60.0)
        : ModeFixture(Tablewise::GameModes::Juicer, {.step = step}) {}

    JuicingController* Machine() const { return mode->Machine(); }
    Tablewise::Juicing::Glass* Glass() const { return Machine()->_glass; }
    JuiceItem* Item(JuiceItemType type) const { return Machine()->JuiceItems().Find(type); }
    Tablewise::Juicing::JuiceProgressBar* Bar(int i) const {
        return mode->_juiceProgressBars[static_cast<std::size_t>(i)];
    }
    float Top() const { return Glass()->GlassMaterial()->GetVector(Tablewise::Juicing::Glass::TopPoint()).y; }
    Engine::Color LiquidColor(int id) const { return Glass()->GlassMaterial()->GetColor(id); }

    std::unique_ptr<Tablewise::Juicing::Testing::JuicingPlayer> juicer;

protected:
    void AfterLoad() override {
        juicer = std::make_unique<Tablewise::Juicing::Testing::JuicingPlayer>(*player, mode);
    }
};

// Replaces the shipped options with `options` (the "_options" list) for this test world, before the
// mode table is read again.
inline void UseOptions(const std::vector<nlohmann::json>& options) {
    MinigameTesting::UseOptions<Tablewise::Juicing::JuicingGameModeConfig>(Tablewise::GameModes::Juicer,
                                                                           options);
}

struct Veg {
    const char* path;
    float time;
    float share;
};

inline nlohmann::json Option(const std::vector<Veg>& vegetables) {
    nlohmann::json model = nlohmann::json::array();
    for (const Veg& v : vegetables)
        model.push_back({{"JuiceItem", v.path}, {"GrindingTime", v.time}, {"PercentageGlass", v.share}});
    return {{"_name", "test"}, {"_model", model}};
}

}  // namespace JuicingTesting
