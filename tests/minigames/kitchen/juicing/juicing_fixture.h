#pragma once
// Juicing loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_config.h"
#include "minigames/kitchen/juicing/juicing_controller.h"
#include "minigames/kitchen/juicing/juicing_mode.h"
#include "minigames/kitchen/juicing/testing/juicing_player.h"
#include "shell/config/game_mode_configs.h"
#include "ui/ui_cameras.h"
#include "ui/views/view.h"

namespace JuicingTesting {

using Tablewise::Juicing::GameController;
using Tablewise::Juicing::JuiceItem;
using Tablewise::Juicing::JuiceItemType;
using Tablewise::Juicing::JuicingController;

class JuicingFixture : public ::testing::Test {
public:
    explicit JuicingFixture(double step = 1.0 / 60.0)
        : world(step),
          layers(ViewLayers()),
          session(Tablewise::GameModes::Juicer, [this] { world.RunFrame(); }) {
        // The message-box layer's camera, as the game's views have it: the input blocker lives there.
        int layer = Vorlane::UI::LayerManager::MessageBox();
        UiTest::MakeCamera("MessageBoxCamera", layer, 10, UiTest::Bit(layer));
    }

    GameController* Load(int option) {
        mode = dynamic_cast<GameController*>(session.Load(option));
        if (!mode) return nullptr;
        player = std::make_unique<Tablewise::Minigames::Testing::Player>(
            Engine::Camera::Main(), [this] { world.RunFrame(); }, world.Step());
        juicer = std::make_unique<Tablewise::Juicing::Testing::JuicingPlayer>(*player, mode);
        return mode;
    }
    JuicingController* Machine() const { return mode->Machine(); }
    Tablewise::Juicing::Glass* Glass() const { return Machine()->_glass; }
    JuiceItem* Item(JuiceItemType type) const { return Machine()->JuiceItems().Find(type); }
    Tablewise::Juicing::JuiceProgressBar* Bar(int i) const {
        return mode->_juiceProgressBars[static_cast<std::size_t>(i)];
    }
    float Top() const { return Glass()->GlassMaterial()->GetVector(Tablewise::Juicing::Glass::TopPoint()).y; }
    Engine::Color LiquidColor(int id) const { return Glass()->GlassMaterial()->GetColor(id); }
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
    std::unique_ptr<Tablewise::Juicing::Testing::JuicingPlayer> juicer;
};

// Replaces the shipped options with `options` (the "_options" list) for this test world, before the
// mode table is read again.
inline void UseOptions(const std::vector<nlohmann::json>& options) {
    auto shipped = Engine::Resources::LoadJson("LevelsConfig/Modes/Juicer");
    ASSERT_TRUE(shipped.has_value());
    (*shipped)["_options"] = nlohmann::json(options);
    Engine::Resources::SetJson("LevelsConfig/Modes/Juicer", *shipped);
    Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::Juicing::JuicingGameModeConfig>(
        Tablewise::GameModes::Juicer);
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
