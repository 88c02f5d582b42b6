/*
 * Plays single levels of a mode without the gameplay page. The constructor runs the start-up
 * phases by hand, Load brings up the scene and starts a level, and Unload takes both down again.
 * Asynchronous work is waited for by calling _runFrame in loops with a frame limit, so a stuck
 * task cannot hang a test.
 */
#include "minigames/testing/mode_session.h"

#include "core/scenes/scenes.h"
#include "engine/core/log.h"
#include "engine/runtime/startup.h"
#include "engine/scene/scene_manager.h"
#include "minigames/all_modes.h"
#include "ui/startup.h"

namespace Tablewise::Minigames::Testing {

ModeSession::ModeSession(Tablewise::GameModes mode, std::function<void()> runFrame)
    : _gameMode(mode), _runFrame(std::move(runFrame)) {
    Vorlane::UI::RegisterUiStartupHooks();
    RegisterModes();
    // The hooks must be registered by now, and the two phases keep their boot order.
    Engine::Startup::Run(Engine::StartupPhase::BeforeFirstScene);
    Engine::Startup::Run(Engine::StartupPhase::AfterFirstScene);
    if (auto config = FindModeConfig(mode)) _scene = config->Scene();
}

Engine::Scene ModeSession::Scene() const {
    return Engine::SceneManager::GetSceneByName(_scene.SceneName());
}

// True means the task has ended, not that it succeeded. A finished task costs no frame.
bool ModeSession::RunUntilDone(const Engine::Task<>& task, int maxFrames) {
    for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i) _runFrame();
    return task.IsCompleted();
}

Tablewise::BaseGameMode* ModeSession::Load(int optionIndex) {
    auto load = Vorlane::SceneManagement::Scenes::Load<Tablewise::BaseGameMode>(_scene);
    for (int i = 0; i < 600 && !load.IsCompleted(); ++i) _runFrame();
    if (!load.IsCompletedSuccessfully()) {
        Engine::Log::Error("[ModeSession] The scene of " + ToString(_gameMode) + " did not load.");
        load.Forget();
        return nullptr;
    }
    _mode = load.GetResult();
    Tablewise::BaseGameMode* mode = _mode.Get();
    if (!mode) return nullptr;
    mode->Load(optionIndex);
    // A refused level is not played, as the gameplay page passes it over.
    if (mode->IsRefused()) return mode;
    mode->OnLoaded();
    // The tokens are kept for Unload. Load does not reset the counts, so they add up over several
    // levels.
    _completedToken = mode->Completed += [this] { ++_completed; };
    _defeatToken = mode->Defeat += [this] { ++_defeat; };
    // Ended before anyone listened (a mode that takes input from Load).
    if (mode->IsCompleted()) ++_completed;
    if (mode->IsDefeat()) ++_defeat;
    return mode;
}

void ModeSession::Unload() {
    if (Tablewise::BaseGameMode* mode = _mode.Get()) {
        // The handlers come off first, so an event raised during UnloadAsync is not counted.
        mode->Completed -= _completedToken;
        mode->Defeat -= _defeatToken;
        RunUntilDone(mode->UnloadAsync());
    }
    // From here Mode() gives null, even while the scene is still unloading.
    _mode = {};
    RunUntilDone(Vorlane::SceneManagement::Scenes::Unload(_scene));
}

}  // namespace Tablewise::Minigames::Testing
