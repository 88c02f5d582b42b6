#pragma once
// A mode loaded as the gameplay page loads it, with a scripted player looking through the mode camera:
// the set-up every mode's test fixture shares. A mode's fixture derives from it, makes its own player
// in AfterLoad() and adds the look-ups its tests need.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/runtime/thread_pool.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/player.h"
#include "minigames/testing/mode_session.h"
#include "shell/config/game_mode_configs.h"
#include "shell/modes/game_modes.h"
#include "ui/ui_cameras.h"
#include "ui/views/view.h"

namespace MinigameTesting {

struct ModeSetup {
    double step = 1.0 / 60.0;
    // The view layers the game's asset will give, with the message-box layer's camera: the input
    // blocker lives there.
    bool viewLayers = true;
    // Each frame waits for the thread pool before the next one starts, so that a worker's result always
    // arrives in the following frame and a script plays the same way on every run.
    bool waitForWorkers = false;
};

// Replaces the shipped options of `gameMode` with `options` (its "_options" list) for this test world,
// before the mode table is read again with the mode's config type.
template <class Config>
void UseOptions(Tablewise::GameModes gameMode, const nlohmann::json& options) {
    const std::string asset = "LevelsConfig/Modes/" + Tablewise::ToString(gameMode);
    auto shipped = Engine::Resources::LoadJson(asset);
    ASSERT_TRUE(shipped.has_value());
    (*shipped)["_options"] = options;
    Engine::Resources::SetJson(asset, *shipped);
    Tablewise::GameModeConfigs::RegisterConfigType<Config>(gameMode);
}

// `ModePlayer` is made from the test player and the mode (and the frame step when it takes one);
// `Config` is the mode's config record type, read again when a test replaces the options.
template <Tablewise::GameModes GameMode, class Mode, class ModePlayer, class Config>
class ModeFixture : public ::testing::Test {
public:
    explicit ModeFixture(ModeSetup given = {})
        : world(given.step), setup(UseViewLayers(given)), session(GameMode, [this] { Frame(); }) {
        if (!setup.viewLayers) return;
        int layer = Vorlane::UI::LayerManager::MessageBox();
        UiTest::MakeCamera("MessageBoxCamera", layer, 10, UiTest::Bit(layer));
    }

    void Frame() {
        world.RunFrame();
        if (setup.waitForWorkers) Engine::ThreadPool::WaitIdle();
    }

    // Loads the option's level and makes the players; null when the mode is not there.
    Mode* Load(int option) {
        mode = dynamic_cast<Mode*>(session.Load(option));
        if (!mode) return nullptr;
        player = std::make_unique<Tablewise::Minigames::Testing::Player>(
            Engine::Camera::Main(), [this] { Frame(); }, world.Step());
        if constexpr (std::is_constructible_v<ModePlayer, Tablewise::Minigames::Testing::Player&, Mode*, double>)
            modePlayer = std::make_unique<ModePlayer>(*player, mode, world.Step());
        else
            modePlayer = std::make_unique<ModePlayer>(*player, mode);
        AfterLoad();
        return mode;
    }
    // Loads and runs until `ready` holds; null when it does not within a second of play.
    Mode* LoadUntil(int option, const std::function<bool()>& ready) {
        if (!Load(option)) return nullptr;
        if (!player->WaitUntil(ready, 1.0)) return nullptr;
        return mode;
    }

    // Replaces the shipped options with `options` (the "_options" list) for this test world, before the
    // mode table is read again.
    static void UseOptions(const std::vector<nlohmann::json>& options) {
        MinigameTesting::UseOptions<Config>(GameMode, options);
    }

    bool Won() const { return session.CompletedCount() > 0; }
    bool Lost() const { return session.DefeatCount() > 0; }
    // Errors logged, less the UI framework's notes on its data assets that the tests do not ship.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (auto& m : world.Log().Messages(Engine::LogLevel::Error))
            if (m.find("Created new") == std::string::npos) errors.push_back(m);
        return errors;
    }

    // In this order: the view layers are set in the fresh world, before the session starts the UI.
    Engine::Testing::TestWorld world;
    const ModeSetup setup;
    Tablewise::Minigames::Testing::ModeSession session;
    Mode* mode = nullptr;
    std::unique_ptr<Tablewise::Minigames::Testing::Player> player;
    std::unique_ptr<ModePlayer> modePlayer;

protected:
    // The fixture's own watchers, once the mode and both players are there.
    virtual void AfterLoad() {}

private:
    // The view layers the game's asset will give (none is shipped yet): pages 5, popups 6, message
    // boxes 7.
    static ModeSetup UseViewLayers(ModeSetup given) {
        if (given.viewLayers)
            Engine::Resources::SetJson("Config/LayerManager",
                                       {{"_page", 5}, {"_popup", 6}, {"_messageBox", 7}});
        return given;
    }
};

}  // namespace MinigameTesting
