#pragma once
// A mode played as the gameplay page plays it, for playthroughs and the benchmark: the modes are
// registered, the pools and the UI input start, and the mode scene is loaded additively and made
// active; Load(option) and OnLoaded() are called and Completed and Defeat are counted from then on.
#include <functional>
#include <string>

#include "core/scenes/scene_reference.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_handle.h"
#include "shell/modes/base_game_mode.h"

namespace Tablewise::Minigames::Testing {

class ModeSession {
public:
    // `runFrame` advances the engine one frame. Registers the UI framework's start-up hooks and every
    // mode, and runs the start-up hooks (input, blocker template, pools) as the boot does.
    ModeSession(Tablewise::GameModes mode, std::function<void()> runFrame);

    // Loads the mode scene and starts the level; null when the scene or its mode controller is not
    // there (the reason is logged). A level the mode refuses in Load is not started (IsRefused()).
    Tablewise::BaseGameMode* Load(int optionIndex);
    // UnloadAsync, then the scene goes; runs frames until it has.
    void Unload();

    Tablewise::BaseGameMode* Mode() const { return _mode.Get(); }
    Engine::Scene Scene() const;
    int CompletedCount() const { return _completed; }
    int DefeatCount() const { return _defeat; }
    const Vorlane::SceneManagement::SceneReference& Reference() const { return _scene; }

private:
    bool RunUntilDone(const Engine::Task<>& task, int maxFrames = 600);

    Tablewise::GameModes _gameMode;
    std::function<void()> _runFrame;
    Vorlane::SceneManagement::SceneReference _scene;
    Engine::Ref<Tablewise::BaseGameMode> _mode;
    Engine::EventToken _completedToken = 0, _defeatToken = 0;
    int _completed = 0, _defeat = 0;
};

}  // namespace Tablewise::Minigames::Testing
