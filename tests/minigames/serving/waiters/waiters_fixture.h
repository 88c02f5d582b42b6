/*
 * Gives gameplay tests a loaded Waiters page, lookups of its waiters and tables by type, and one
 * finger that acts in floor points. Each finger call turns its point into a screen point through
 * the player, hands it to the input script and runs a frame, so the game has seen the gesture when
 * the call returns. The finger's position carries over between calls, so a gesture goes Press,
 * then MoveTo or Jump, then Release. Start comes first, since the rest reads the loaded mode.
 */
#pragma once
// Waiters loaded as the gameplay page loads it, with a scripted finger over the floor seen through
// the mode camera.
#include <memory>

#include "engine/animation/animator.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/common/mode_fixture.h"
#include "minigames/serving/waiters/scene_manager.h"
#include "minigames/serving/waiters/testing/waiters_player.h"
#include "shell/modes/base_game_mode_config.h"

namespace WaitersTesting {

using Tablewise::Waiters::Waiter;
using Tablewise::Waiters::WaiterLine;
using Tablewise::Waiters::WaiterLogic;
using Tablewise::Waiters::WaitersSceneManager;
using Tablewise::Waiters::WaiterType;

class WaitersFixture : public MinigameTesting::ModeFixture<Tablewise::GameModes::Waiters, WaitersSceneManager,
                                                           Tablewise::Waiters::Testing::WaitersPlayer,
                                                           Tablewise::DefaultGameModeConfig> {
public:

    // Loads and runs until the game manager takes strokes.
    WaitersSceneManager* Start(int option) {
        return LoadUntil(option, [this] { return mode->GameManager()->CanPlay(); });
    }

    Waiter* WaiterOf(WaiterType type) const {
        for (Waiter* w : mode->GameManager()->Level()->Waiters())
            if (w->Type() == type) return w;
        // Null means that the level has no waiter of this type.
        return nullptr;
    }
    WaiterLogic* LogicOf(WaiterType type) const { return mode->GameManager()->FindLogic(WaiterOf(type)); }
    Engine::Vector3 TableOf(WaiterType type) const {
        for (auto* t : mode->GameManager()->Level()->Tables())
            if (t->Type() == type) return t->GetTransform()->Position();
        // The origin stands for no match and looks the same as a table placed there.
        return {0, 0, 0};
    }

    // The finger, in floor points.
    void Press(Engine::Vector3 at) {
        finger = at;
        Engine::Input::Script().Press(player->ScreenPoint(at));
        player->Frame();
    }
    void MoveTo(Engine::Vector3 to, double unitsPerSecond = 3.6) {
        double perFrame = unitsPerSecond * world.Step();
        // At a step of 1/60 s the default speed covers 0.06 units a frame, so a drag of 1 unit
        // takes 17 frames; a drag of no length still takes one.
        int frames = std::max(1, static_cast<int>(std::ceil(glm::length(to - finger) / perFrame)));
        Engine::Vector3 from = finger;
        for (int i = 1; i <= frames; ++i) {
            finger = from + (to - from) * static_cast<float>(static_cast<double>(i) / frames);
            Engine::Input::Script().MoveTo(player->ScreenPoint(finger));
            player->Frame();
        }
    }
    // In one frame.
    void Jump(Engine::Vector3 to) {
        finger = to;
        Engine::Input::Script().MoveTo(player->ScreenPoint(to));
        player->Frame();
    }
    void Release() {
        Engine::Input::Script().Release(player->ScreenPoint(finger));
        player->Frame();
    }

    Engine::Vector3 finger{0, 0, 0};
};

}  // namespace WaitersTesting
