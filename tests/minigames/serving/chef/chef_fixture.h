#pragma once
// Chef loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/camera.h"
#include "engine/testing/test_world.h"
#include "minigames/common/testing/mode_session.h"
#include "minigames/common/testing/player.h"
#include "minigames/serving/chef/controllers.h"
#include "minigames/serving/chef/testing/chef_player.h"

namespace ChefTesting {

using Tablewise::Chef::GameController;
using Tablewise::Chef::MechanicController;

class ChefFixture : public ::testing::Test {
protected:
    ChefFixture() : session(Tablewise::GameModes::Chef, [this] { world.RunFrame(); }) {}

    GameController* Load(int option) {
        mode = dynamic_cast<GameController*>(session.Load(option));
        if (!mode) return nullptr;
        player = std::make_unique<Tablewise::Minigames::Testing::Player>(Engine::Camera::Main(),
                                                                        [this] { world.RunFrame(); });
        chef = std::make_unique<Tablewise::Chef::Testing::ChefPlayer>(*player, mode);
        return mode;
    }
    MechanicController* Hub() const { return mode->Mechanics(); }
    bool Won() const { return session.CompletedCount() > 0; }
    bool Lost() const { return session.DefeatCount() > 0; }

    Engine::Testing::TestWorld world;
    Tablewise::Minigames::Testing::ModeSession session;
    GameController* mode = nullptr;
    std::unique_ptr<Tablewise::Minigames::Testing::Player> player;
    std::unique_ptr<Tablewise::Chef::Testing::ChefPlayer> chef;
};

}  // namespace ChefTesting
