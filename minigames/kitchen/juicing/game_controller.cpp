/*
 * Ties the selection buttons, the hold area and the juicing machine together and decides when the
 * level ends. OnCreate subscribes to the input and leaves it switched off, Load checks the option
 * and builds the vegetables and their screen, and OnLoaded shows the first vegetable before the
 * hold area opens. A press then starts grinding, a release pauses it and checks for the win, and a
 * full glass leads to defeat. The handlers start tasks that nobody awaits, so _isStartFilling and
 * _isCompleted guard against a second grind or a second ending.
 */
#include "minigames/kitchen/juicing/game_controller.h"

#include <stdexcept>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "minigames/common/mode_option.h"
#include "minigames/common/tap_area.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_controller.h"
#include "shell/config/game_mode_configs.h"
#include "shell/views/blocker_manager.h"

namespace Tablewise::Juicing {

using Vorlane::UI::BlockerManager;

void GameController::OnCreate() {
    if (_wall) SetWallMaterial(_wall->SharedMaterial());
    if (_leftButton)
        _leftDown = _leftButton->Down += [this](JuiceItemType t) { LeftButtonOnDown(t).Forget(); };
    if (_rightButton)
        _rightDown = _rightButton->Down += [this](JuiceItemType t) { RightButtonOnDown(t).Forget(); };
    if (_tapArea) {
        _pressed = _tapArea->Pressed += [this] { TapAreaOnPressed().Forget(); };
        _up = _tapArea->Up += [this] { TapAreaOnUp().Forget(); };
    }
    // Tells ClearActions that the tokens above belong to live subscriptions.
    _listening = true;
    if (_leftButton) {
        _leftButton->SetVisibility(false, false);
        _leftButton->SetInputEnabled(false);
    }
    if (_rightButton) {
        _rightButton->SetVisibility(true, false);
        _rightButton->SetInputEnabled(false);
    }
    SetTapArea(false);
}

void GameController::SetTapArea(bool enabled) {
    if (_tapArea) _tapArea->SetEnabled(enabled);
}

void GameController::SetButtonsInput(bool enabled) {
    if (_leftButton) _leftButton->SetInputEnabled(enabled);
    if (_rightButton) _rightButton->SetInputEnabled(enabled);
}

void GameController::Load(int optionIndex) {
    auto found = Minigames::ModeOption<JuicingGameModeConfig>(GameMode, optionIndex, "Juicing");
    if (!found) return RefuseLevel();
    if (!_juicingController) return RefuseLevel("Juicing", "the scene was built without its game");
    auto config = found.config;
    _option = *found;
    // A share is of the vegetable ground: above 1 it is never reached.
    for (const auto& model : _option.Data())
        if (model.PercentageGlass > 1)
            return RefuseLevel("Juicing", Engine::Format("a share of {0} in option {1} can never be reached",
                                                         model.PercentageGlass, optionIndex));
    SetWallTexture(_option.WallTexture());
    _juicingController->Init(_option);
    // The machine's list is checked after Init, which is given the option to build it from.
    if (_juicingController->JuiceItems().empty())
        return RefuseLevel("Juicing", Engine::Format("option {0} has no vegetable", optionIndex));
    // Subscribed after the last refusal, so a refused level leaves no handler on the machine.
    _glassFull = _juicingController->GlassFull += [this] { JuicingControllerOnGlassFull(); };
    _listeningMachine = true;
    // A failure here is logged and the level still counts as loaded, with whatever was set up
    // before the throw.
    try {
        SetUpScreen(*config);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("[Juicing] The screen could not be set up: ") + e.what());
    }
    _loaded = true;
}

void GameController::SetUpScreen(JuicingGameModeConfig& config) {
    std::size_t i = 0;
    // The order of the list decides the controls: the first vegetable gets the left button, the
    // second the right, and later ones a bar but no button. With three vegetables and two bars,
    // both buttons and bars are ready before i = 2 throws, and the steps after the loop are
    // skipped.
    for (const auto& [type, item] : _juicingController->JuiceItems()) {
        const UIData& ui = config.GetUiData(type);
        if (i == 0 && _leftButton) _leftButton->Init(ui);
        if (i == 1 && _rightButton) _rightButton->Init(ui);
        if (i >= _juiceProgressBars.size())
            throw std::out_of_range(Engine::Format("no progress bar for vegetable {0}", i));
        _juiceProgressBars[i]->Init(ui);
        _juiceProgressBars[i]->SetData(item);
        ++i;
    }
    // Bars past the level's vegetables follow nothing.
    for (std::size_t n = i; n < _juiceProgressBars.size(); ++n)
        _juiceProgressBars[n]->GetGameObject()->SetActive(false);
    // The look of a new level again: the first vegetable's button pressed, the other raised; a button
    // that was given no vegetable stays hidden and takes no press.
    if (_leftButton) _leftButton->SetVisibility(false, false);
    if (_rightButton) _rightButton->SetVisibility(true, false);
}

void GameController::OnLoaded() {
    Play().Forget();
}

Engine::Task<> GameController::Play() {
    // The left button holds the first vegetable, so without it there is nothing to show first.
    if (!_loaded || !_leftButton) co_return;
    BlockerManager::Show();
    _blockerShown = true;
    SetButtonsInput(true);
    co_await Select(_leftButton->JuiceItemType());
    // The level may have been skipped while the vegetable was being shown; the hold area then
    // stays closed.
    SetTapArea(!_isCompleted);
    BlockerManager::Hide();
    _blockerShown = false;
}

Engine::Task<> GameController::Select(JuiceItemType type) {
    co_await _juicingController->SelectItem(type);
}

Engine::Task<> GameController::LeftButtonOnDown(JuiceItemType type) {
    // The pressed button goes down and stops taking presses while the other comes up, so the
    // choice can only change to the other vegetable. The left button needs no null check, as this
    // handler runs from its own event.
    _leftButton->SetVisibility(false, true);
    if (_rightButton) _rightButton->SetVisibility(true, true);
    co_await Select(type);
}

Engine::Task<> GameController::RightButtonOnDown(JuiceItemType type) {
    if (_leftButton) _leftButton->SetVisibility(true, true);
    _rightButton->SetVisibility(false, true);
    co_await Select(type);
}

Engine::Task<> GameController::TapAreaOnPressed() {
    if (_juicingController->IsJuicePrepared() || _juicingController->GlassIsFull() || _isStartFilling)
        co_return;
    // While a vegetable is being shown the press waits; the hold's next frame asks again.
    if (!_juicingController->CanGrind()) co_return;
    // Set before the await, so the presses that repeat during a hold do not start grinding again.
    _isStartFilling = true;
    co_await _juicingController->StartGrinding();
}

Engine::Task<> GameController::TapAreaOnUp() {
    co_await _juicingController->PauseGrinding();
    // Cleared after the pause has finished, so a new press cannot start grinding while the machine
    // is still pausing. The win is checked after that too, when the vegetable is no longer being
    // ground.
    _isStartFilling = false;
    if (_juicingController->IsJuicePrepared()) LevelOnCompleted();
}

void GameController::LevelOnCompleted() {
    if (_isCompleted) return;
    // Set first, so that anything below that leads back here, or to the glass-full handler,
    // returns at once.
    _isCompleted = true;
    ClearActions();
    SetTapArea(false);
    SetButtonsInput(false);
    BlockerManager::Show();
    _juicingController->PlayCompleteAnimation();
    Complete();
    BlockerManager::Hide();
}

void GameController::JuicingControllerOnGlassFull() {
    // A glass that fills after the win or a skip no longer counts as a defeat.
    if (_isCompleted) return;
    SetTapArea(false);
    OnDefeat();
}

// Both the win and OnDestroy come here; the two flags make the second call do nothing. They are
// separate because the input is subscribed in OnCreate and the machine in Load.
void GameController::ClearActions() {
    if (_listening) {
        if (_leftButton) _leftButton->Down -= _leftDown;
        if (_rightButton) _rightButton->Down -= _rightDown;
        if (_tapArea) {
            _tapArea->Pressed -= _pressed;
            _tapArea->Up -= _up;
        }
        _listening = false;
    }
    if (_listeningMachine && _juicingController) _juicingController->GlassFull -= _glassFull;
    _listeningMachine = false;
}

Engine::Task<> GameController::SkipLevel() {
    // Marked before the base skip is awaited, so a late release or a full glass cannot end the
    // level a second time.
    _isCompleted = true;
    SetTapArea(false);
    SetButtonsInput(false);
    co_await BaseGameMode::SkipLevel();
}

void GameController::OnDestroy() {
    // Unsubscribe before clearing the machine and controls, so that their clean-up cannot call
    // back into this controller.
    ClearActions();
    if (_juicingController) _juicingController->Clear();
    if (_leftButton) _leftButton->SetVisibility(false, false);
    if (_rightButton) _rightButton->SetVisibility(false, false);
    for (JuiceProgressBar* bar : _juiceProgressBars) bar->Clear();
    SetTapArea(false);
    // The first showing cut off by the scene's end must not leave the shared blocker up.
    if (_blockerShown) BlockerManager::Hide();
    _blockerShown = false;
    _isCompleted = false;
}

}  // namespace Tablewise::Juicing
