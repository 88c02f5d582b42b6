#pragma once
// The three checks every mode owes, from one call in the mode's test folder:
//
//     TABLEWISE_MODE_CHECKS(Chef, ChefChecks())
//
// makes ChefChecks.EveryOptionIsWonAndTheSameScriptEndsTheSameWay (each shipped option played twice
// by the mode's player, won once, with equal state hashes), ChefChecks.ThreeLevelsInARow (the level
// loop through the gameplay page) and ChefFraming.ClearOfTheHudFillingTheWindow (the
// picture). A registered mode without that line in its tests fails the kit's test.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "minigames/common/mode_picture.h"
#include "minigames/common/three_levels.h"
#include "shell/modes/base_game_mode.h"

namespace MinigameTesting {

// One run of an option in a fresh world, as the mode's player plays it.
struct Played {
    int completed = 0, defeat = 0;
    std::uint64_t hash = 0;
};

// A mode's own play-once function as the checks' `play`: its outcome's completed, defeat (when it
// counts one) and hash.
template <class PlayOnce>
std::function<Played(int)> PlayedBy(PlayOnce playOnce) {
    return [playOnce](int option) {
        auto out = playOnce(option);
        Played played;
        played.completed = out.completed;
        if constexpr (requires { out.defeat; }) played.defeat = out.defeat;
        played.hash = out.hash;
        return played;
    };
}

struct ModeChecks {
    ModeChecks(Tablewise::GameModes gameMode, std::string modeName, std::function<Played(int)> playOnce)
        : mode(gameMode), name(std::move(modeName)), play(std::move(playOnce)) {}

    Tablewise::GameModes mode = Tablewise::GameModes::Fridge;
    // As the mode table spells it: the level loop's list, the picture's file.
    std::string name;
    int options = 3;
    std::function<Played(int option)> play;
    // For the mode in play: the step that runs every frame of its level and wins it.
    std::function<std::function<void()>(Tablewise::BaseGameMode*, Player&, Engine::Testing::TestWorld&)>
        levelStep;
    // Each frame of the level loop and the picture waits for the thread pool (a mode whose workers'
    // results must land in the next frame).
    bool waitForWorkers = false;
    // Between two levels of the loop, and once the three have been played.
    std::function<void()> betweenLevels, afterLevels;
    // The picture: the option, how long after loading (or until what), and what must show.
    int pictureOption = 0;
    std::function<void(Tablewise::BaseGameMode*, Player&)> beforePicture;
    // In view, clear of the HUD, and drawn at their centre.
    std::function<std::vector<const Engine::GameObject*>(Tablewise::BaseGameMode*)> mainObjects;
    // In view and clear of the HUD only (thin or open shapes, text).
    std::function<std::vector<const Engine::GameObject*>(Tablewise::BaseGameMode*)> alsoInView;
};

void CheckPlaythroughs(const ModeChecks& checks);
void CheckLevelLoop(const ModeChecks& checks);

// The share of the screen's height the gameplay page's HUD takes at the top: the day label, the
// restart and settings buttons, and below them the customer counter and Skip.
constexpr double HudTopShare = 0.17;

class ModeChecksPicture : public ModePicture {
protected:
    void Check(const ModeChecks& checks);
};

}  // namespace MinigameTesting

// Name is the mode's `Tablewise::GameModes` value: each mode's tests are a program of their own, so
// the kit's test finds the modes that have their checks by this line in their sources.
#define TABLEWISE_MODE_CHECKS(Name, makeChecks)                                                       \
    namespace {                                                                                       \
    static_assert(::Tablewise::GameModes::Name == ::Tablewise::GameModes::Name);                      \
    TEST(Name##Checks, EveryOptionIsWonAndTheSameScriptEndsTheSameWay) {                              \
        ::MinigameTesting::CheckPlaythroughs(makeChecks);                                             \
    }                                                                                                 \
    TEST(Name##Checks, ThreeLevelsInARowThroughTheGameplayPageLeaveNothingBehind) {                   \
        ::MinigameTesting::CheckLevelLoop(makeChecks);                                                \
    }                                                                                                 \
    using Name##Framing = ::MinigameTesting::ModeChecksPicture;                                       \
    TEST_F(Name##Framing, ClearOfTheHudFillingTheWindow) {                                            \
        Check(makeChecks);                                                                            \
    }                                                                                                 \
    }
