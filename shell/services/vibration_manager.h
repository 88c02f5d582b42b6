#pragma once
// The game's front of haptic feedback, the one way the shell and the mini-games give it: silent while
// its switch answers false (Settings::Init binds it to the player's vibration setting), and at most
// one pattern of each kind per frame (a second request of a kind in the same frame is dropped).
#include <functional>

#include "core/haptics/haptic_type.h"

namespace Tablewise {

class VibrationManager {
public:
    // Fire and forget. Every caller in the game passes false as the second argument.
    static void Vibrate(Vorlane::HapticType type, bool defaultToRegularVibrate = false);

    // The switch's present answer; true until Init installs another (and again after an engine reset).
    static bool IsEnabled();
    // Replaces the switch. An empty predicate counts as one that always answers true.
    static void Init(std::function<bool()> enabledDelegate);

    // Whether a kind has already played in this frame.
    static bool PlayedThisFrame(Vorlane::HapticType type);
};

}  // namespace Tablewise
