#include "shell/services/vibration_manager.h"

#include <map>

#include "core/haptics/vibrator.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/time.h"
#include "shell/save/settings.h"

namespace Tablewise {

namespace {
// The frame each kind last played in.
std::map<Vorlane::HapticType, long long>& LastFrames() {
    static auto* frames = [] {
        Engine::AddResetHook([] { LastFrames().clear(); });
        return new std::map<Vorlane::HapticType, long long>();
    }();
    return *frames;
}
}  // namespace

void VibrationManager::Vibrate(Vorlane::HapticType type, bool defaultToRegularVibrate) {
    if (!Settings::IsVibrationOn()) return;
    long long frame = Engine::Time::FrameCount();
    auto [it, first] = LastFrames().try_emplace(type, frame);
    if (!first && it->second == frame) return;
    it->second = frame;
    Vorlane::Vibrator::Haptic(type, defaultToRegularVibrate);
}

}  // namespace Tablewise
