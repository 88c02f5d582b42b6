#pragma once
// Mochi loaded as the gameplay page loads it, with a scripted player looking through the mode camera.
#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/common/mode_fixture.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "minigames/puzzles/mochi/testing/mochi_player.h"
#include "shell/widgets/input_areas.h"
#include "shell/widgets/progress_bars.h"

namespace MochiTesting {

using Tablewise::Mochi::GameController;

class MochiFixture : public MinigameTesting::ModeFixture<Tablewise::GameModes::Mochi, GameController,
                                                         Tablewise::Mochi::Testing::MochiPlayer,
                                                         Tablewise::Mochi::MochiConfig> {
public:

    // Loads and runs until play has begun (the hammer's loop runs and input is on).
    GameController* Start(int option) {
        return LoadUntil(option, [this] { return mode->IsPlaying(); });
    }
    std::string HandState() const { return mode->_hand->_animation->CurrentState(0).name; }
    float Progress() const { return mode->_mochi->Progress(); }

    Engine::EventToken beatsToken = 0;
    int handBeats = 0;

protected:
    void AfterLoad() override {
        beatsToken = mode->_hand->HandPunch += [this] { ++handBeats; };
    }
};

inline nlohmann::json Option(float hand, float hammer, std::vector<float> delays) {
    return {{"_name", "test"},
            {"_handProgressInfluence", hand},
            {"_hammerProgressInfluence", hammer},
            {"_hammerDelayPattern", delays},
            {"_mochiColor", {1, 0.5, 0.5, 1}}};
}

}  // namespace MochiTesting
