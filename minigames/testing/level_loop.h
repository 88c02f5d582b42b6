#pragma once
// A mode played through the game's own start-up and gameplay page, for the level-loop test every mode
// has: the splash, the loading page and the page's level loop over a list of that mode's options, with
// the game's popups and message boxes. The SDK's side stands aside (no ads, always connected, no
// rate-us prompt, the engine's real time as the clock). Between two levels, in the frame where no scene
// of the mode is loaded, the loop counts the live objects, so a test can see that nothing stays behind.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "shell/modes/base_game_mode.h"
#include "shell/modes/game_modes.h"

class GamePlayPage;

namespace Tablewise::Minigames::Testing {

class LevelLoop {
public:
    // `modeName` as the mode table spells it ("Chef"); `runFrame` advances the engine one frame. Fills
    // the level list with the mode's options in order and registers the game's start-up hooks and
    // every mode; call before anything else of the engine runs in this world.
    LevelLoop(const std::string& modeName, std::function<void()> runFrame);
    ~LevelLoop();
    LevelLoop(const LevelLoop&) = delete;
    LevelLoop& operator=(const LevelLoop&) = delete;

    // Boots the engine and runs until the first level plays; false when it did not in time.
    bool Start(int maxFrames = 1500);
    // Runs until the level after the one in play plays (the test wins it meanwhile, through
    // `whilePlaying`, which runs once per frame while the level is in play).
    bool PlayToNextLevel(const std::function<void(BaseGameMode*)>& whilePlaying, int maxFrames = 20000);

    GamePlayPage* Page() const;
    // The mode of the level in play; null while none is.
    BaseGameMode* Mode() const;
    bool Playing() const;
    Tablewise::GameModes GameMode() const { return _mode; }
    // Objects alive in every scene, counted once before the first level and once in each gap between
    // two levels.
    const std::vector<std::size_t>& ObjectsBetweenLevels() const { return _between; }
    // Called in each gap between two levels, after the count (pool checks of a mode's own test).
    std::function<void()> betweenLevels;

    static std::size_t LiveObjects();
    // Every object alive in every scene, the persistent one included.
    static void ForEachLiveObject(const std::function<void(Engine::GameObject*)>& visit);
    // One frame, with the count between levels; hand it to a mode's player as its frame runner.
    void RunFrame();

private:
    Tablewise::GameModes _mode;
    std::string _sceneName;
    std::function<void()> _runFrame;
    std::vector<std::size_t> _between;
    bool _inGap = false;
    struct Services;
    std::shared_ptr<Services> _services;
};

}  // namespace Tablewise::Minigames::Testing
