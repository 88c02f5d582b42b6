#pragma once
// The rule that asks for a store rating: the prompt comes each time the player finishes the level
// list's position `RateUsLevel` (counted from 1), once per pass through the list. Nothing is stored.
#include <cstdint>

#include "engine/runtime/routine.h"

namespace Tablewise {

class RateUsManager {
public:
    static constexpr std::int32_t DefaultBeginFromLevel = 3;

    // `level` is the list position of the level just finished. Opens the prompt and answers true when it
    // is the prompt's position.
    static bool TryShowPopup(std::int32_t level);
    // Opens RateUsMessageBox with "positiveAction" (a std::function<void()>) that starts the store review.
    static void ShowDialog();
    // The store review flow; errors are logged as "[Rate us] {code}".
    static Engine::Routine ShowRateUs();

    // The prompt's position, read from the game data on first use and then kept for the process.
    static std::int32_t BeginFromLevel();
};

}  // namespace Tablewise
