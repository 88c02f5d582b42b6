#pragma once
// Juicing's mode controller: it builds the level's vegetables on the juicer, sets up the selection
// buttons and the bars, and turns the player's presses into choosing, grinding and pausing. The level
// is won at a release once every vegetable has reached its share, and lost when the glass overflows.
#include <vector>

#include "engine/runtime/task.h"
#include "minigames/kitchen/juicing/juicing_config.h"
#include "shell/modes/base_game_mode.h"

namespace Engine {
class MeshRenderer;
}

namespace Tablewise::Minigames {
class TapArea;
}

namespace Tablewise::Juicing {

class JuicingController;
class JuiceProgressBar;
class SelectButton;

class GameController : public Tablewise::BaseGameMode {
public:
    GameController() : BaseGameMode(Tablewise::GameModes::Juicer) {}

    void OnCreate() override;
    void OnDestroy() override;
    void Load(int optionIndex) override;
    void OnLoaded() override;
    Engine::Task<> SkipLevel() override;

    JuicingController* Machine() const { return _juicingController; }
    const JuicingOption& Option() const { return _option; }
    bool IsLoaded() const { return _loaded; }

    // Designer fields.
    JuicingController* _juicingController = nullptr;
    std::vector<JuiceProgressBar*> _juiceProgressBars;
    SelectButton* _leftButton = nullptr;
    SelectButton* _rightButton = nullptr;
    Minigames::TapArea* _tapArea = nullptr;
    Engine::MeshRenderer* _wall = nullptr;

protected:
    Engine::Vector3 CameraPositionOffset() const override { return {0, 0.5f, 0}; }
    Engine::Vector3 CameraRotationOffset() const override { return {5, 0, 0}; }
    float CameraZoom() const override { return 0.13f; }

private:
    Engine::Task<> Play();
    Engine::Task<> Select(JuiceItemType type);
    Engine::Task<> LeftButtonOnDown(JuiceItemType type);
    Engine::Task<> RightButtonOnDown(JuiceItemType type);
    Engine::Task<> TapAreaOnPressed();
    Engine::Task<> TapAreaOnUp();
    void JuicingControllerOnGlassFull();
    void LevelOnCompleted();
    void ClearActions();
    void SetUpScreen(JuicingGameModeConfig& config);
    void SetTapArea(bool enabled);
    void SetButtonsInput(bool enabled);

    JuicingOption _option;
    Engine::EventToken _leftDown = 0, _rightDown = 0, _pressed = 0, _up = 0, _glassFull = 0;
    bool _listening = false, _listeningMachine = false;
    bool _isStartFilling = false;
    bool _isCompleted = false;
    bool _loaded = false;
    bool _blockerShown = false;
};

}  // namespace Tablewise::Juicing
