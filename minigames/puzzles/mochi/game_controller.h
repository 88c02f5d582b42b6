#pragma once
// Mochi's mode controller: a tap kneads with the hand between the hammer's strikes; the cake grows
// with every beat and blow until the level is won, and a hand under a falling hammer loses it.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "minigames/puzzles/mochi/actors.h"
#include "minigames/puzzles/mochi/mochi_config.h"
#include "shell/modes/base_game_mode.h"

namespace Engine {
class SpriteRenderer;
}
namespace Vorlane::UI {
class Text;
struct InputPoint;
}  // namespace Vorlane::UI
namespace Tablewise {
class ProgressBar;
}

namespace Tablewise::Mochi {

class InputHandler;

// The hand's trigger has a layer of its own that meets only the hammer's.
inline constexpr int HammerLayer = 20;
inline constexpr int HandTriggerLayer = 21;

class GameController : public Tablewise::BaseGameMode {
public:
    GameController() : BaseGameMode(Tablewise::GameModes::Mochi) {}

    void OnCreate() override;
    void OnDestroy() override;
    void Load(int optionIndex) override;
    void OnLoaded() override;
    Engine::Task<> SkipLevel() override;

    // The option being played; null until a level is built.
    const MochiOptionConfig* Config() const { return _config.get(); }
    bool IsPlaying() const { return _subscribed; }

    // Scene references.
    InputHandler* _inputHandler = nullptr;
    Tablewise::ProgressBar* _progressBar = nullptr;
    Hand* _hand = nullptr;
    Hammer* _hammer = nullptr;
    Mochi* _mochi = nullptr;
    Vorlane::UI::Text* _tapText = nullptr;
    Engine::Transform* _progressBarTransform = nullptr;
    // Drawn with the scene's own wall material, whose texture an option may replace.
    Engine::MeshRenderer* _wall = nullptr;

protected:
    float CameraZoom() const override { return 0.1f; }

private:
    Engine::Task<> Play();
    void ShowTapText();
    void StartGame();
    void OnDown(Vorlane::UI::InputPoint point);
    void OnProgressChanged(float value);
    void OnHandPunched();
    void OnHandAnimationCompleted();
    void OnHandDamaged();
    void OnHammerPunched();
    void OnFinished();
    void OnComplete();
    void Unsubscribe();

    std::shared_ptr<const MochiOptionConfig> _config;
    Engine::Sequence _tapSequence;
    std::vector<Engine::SpriteRenderer*> _progressSprites;
    Engine::Sequence _progressSequence;

    Engine::EventToken _down = 0, _progress = 0, _handPunch = 0, _handReturned = 0, _damage = 0,
                       _hammerPunch = 0;
    bool _subscribed = false;
    // Ended by a win, a loss or a skip: play does not start again.
    bool _ended = false;
    // The collision matrix row of the hand trigger's layer as it was before this scene.
    std::array<bool, 32> _ignoredBefore{};
};

}  // namespace Tablewise::Mochi
