#pragma once
// The game's front of haptic feedback: silent while the player has switched vibration off, and at
// most one pattern of each kind per frame (a second request of a kind in the same frame is dropped).
#include "core/haptics/haptic_type.h"

namespace Tablewise {

class VibrationManager {
public:
    // Fire and forget.
    static void Vibrate(Vorlane::HapticType type, bool defaultToRegularVibrate = false);
};

}  // namespace Tablewise
