/*
 * Filters haptic requests before they reach Vibrator. Vibrate first asks the installed switch,
 * then looks in a per-kind table of frame numbers, and passes on the requests that clear both
 * tests. The switch and the table share one state, which an engine reset replaces, so Init has to
 * be called again afterwards to bind a switch.
 */
#include "shell/services/vibration_manager.h"

#include <map>

#include "core/haptics/vibrator.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/time.h"

namespace Tablewise {

namespace {
struct HapticsState {
    std::function<bool()> isEnabled;
    // The frame each kind last played in: a kind counts as played until the next frame begins.
    std::map<Vorlane::HapticType, long long> lastFrames;
};
HapticsState& State() {
    static auto* state = [] {
        Engine::AddResetHook([] { State() = HapticsState{}; });
        return new HapticsState();
    }();
    return *state;
}
}  // namespace

bool VibrationManager::IsEnabled() {
    const auto& predicate = State().isEnabled;
    return !predicate || predicate();
}

void VibrationManager::Init(std::function<bool()> enabledDelegate) {
    State().isEnabled = std::move(enabledDelegate);
}

bool VibrationManager::PlayedThisFrame(Vorlane::HapticType type) {
    auto& frames = State().lastFrames;
    auto it = frames.find(type);
    // A kind stored at frame 100 blocks a repeat in frame 100 and is free again in 101. Entries
    // are overwritten, not removed, so the table holds at most one per kind.
    return it != frames.end() && it->second == Engine::Time::FrameCount();
}

void VibrationManager::Vibrate(Vorlane::HapticType type, bool defaultToRegularVibrate) {
    // The switch is tested before the frame is recorded: a request made while it is off does not
    // use up the kind's turn in that frame.
    if (!IsEnabled()) return;
    if (PlayedThisFrame(type)) return;
    State().lastFrames[type] = Engine::Time::FrameCount();
    Vorlane::Vibrator::Haptic(type, defaultToRegularVibrate);
}

}  // namespace Tablewise
