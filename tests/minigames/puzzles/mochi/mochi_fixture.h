#pragma once
// Mochi loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"
#include "shell/config/game_mode_configs.h"
#include "shell/widgets/input_areas.h"
#include "shell/widgets/progress_bars.h"
#include "ui/ui_cameras.h"
#include "ui/views/view.h"

namespace MochiTesting {

using Tablewise::Mochi::GameController;

class MochiFixture : public ::testing::Test {
public:
    MochiFixture()
        : layers(ViewLayers()), session(Tablewise::GameModes::Mochi, [this] { world.RunFrame(); }) {
        int layer = Vorlane::UI::LayerManager::MessageBox();
        UiTest::MakeCamera("MessageBoxCamera", layer, 10, UiTest::Bit(layer));
    }

    GameController* Load(int option) {
        mode = dynamic_cast<GameController*>(session.Load(option));
        if (!mode) return nullptr;
        player = std::make_unique<Tablewise::Minigames::Testing::Player>(
            Engine::Camera::Main(), [this] { world.RunFrame(); }, world.Step());
        mochi = std::make_unique<Tablewise::Mochi::Testing::MochiPlayer>(*player, mode, world.Step());
        beatsToken = mode->_hand->HandPunch += [this] { ++handBeats; };
        return mode;
    }
    // Loads and runs until play has begun (the hammer's loop runs and input is on).
    GameController* Start(int option) {
        if (!Load(option)) return nullptr;
        if (!player->WaitUntil([this] { return mode->IsPlaying(); }, 1.0)) return nullptr;
        return mode;
    }
    std::string HandState() const { return mode->_hand->_animation->CurrentState(0).name; }
    float Progress() const { return mode->_mochi->Progress(); }
    bool Won() const { return session.CompletedCount() > 0; }
    bool Lost() const { return session.DefeatCount() > 0; }

    static int ViewLayers() {
        Engine::Resources::SetJson("Config/LayerManager", {{"_page", 5}, {"_popup", 6}, {"_messageBox", 7}});
        return 0;
    }

    Engine::Testing::TestWorld world;
    int layers;
    Tablewise::Minigames::Testing::ModeSession session;
    GameController* mode = nullptr;
    std::unique_ptr<Tablewise::Minigames::Testing::Player> player;
    std::unique_ptr<Tablewise::Mochi::Testing::MochiPlayer> mochi;
    Engine::EventToken beatsToken = 0;
    int handBeats = 0;
};

// Replaces the shipped options for this test world and reads the mode table again.
inline void UseOptions(const std::vector<nlohmann::json>& options) {
    auto shipped = Engine::Resources::LoadJson("LevelsConfig/Modes/Mochi");
    ASSERT_TRUE(shipped.has_value());
    (*shipped)["_options"] = nlohmann::json(options);
    Engine::Resources::SetJson("LevelsConfig/Modes/Mochi", *shipped);
    Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::Mochi::MochiConfig>(
        Tablewise::GameModes::Mochi);
}

inline nlohmann::json Option(float hand, float hammer, std::vector<float> delays) {
    return {{"_name", "test"},
            {"_handProgressInfluence", hand},
            {"_hammerProgressInfluence", hammer},
            {"_hammerDelayPattern", delays},
            {"_mochiColor", {1, 0.5, 0.5, 1}}};
}

}  // namespace MochiTesting
