/*
 * Forwards static haptic calls to one process-wide provider. The start-up hook builds that
 * provider over whatever backend is set at that moment, so a custom backend must be set before the
 * hook runs. Provider, backend and warning flag share one state, which the engine reset replaces
 * with a fresh one.
 */
#include "core/haptics/vibrator.h"

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/startup.h"

namespace Vorlane {

namespace {
struct VibratorState {
    std::shared_ptr<IVibrationProvider> provider;
    std::shared_ptr<IVibrationBackend> backend;
    bool warnedMissing = false;
};
// Built on first use and never deleted, so code running during static destruction can still reach
// it.
VibratorState& V() {
    static VibratorState* state = new VibratorState();
    return *state;
}
const bool ResetRegistered = [] {
    Engine::AddResetHook([] { V() = VibratorState(); });
    return true;
}();

// The flag limits the warning to one until the engine reset clears it; installing a provider does
// not clear it.
IVibrationProvider* ProviderOrWarn() {
    auto& v = V();
    if (!v.provider && !v.warnedMissing) {
        v.warnedMissing = true;
        Engine::Log::Warning("[Vibrator] No vibration provider is installed.");
    }
    return v.provider.get();
}
}  // namespace

IVibrationProvider* Vibrator::VibrationProvider() {
    return V().provider.get();
}

void Vibrator::SetVibrationProvider(std::shared_ptr<IVibrationProvider> provider) {
    V().provider = std::move(provider);
}

std::shared_ptr<IVibrationBackend> Vibrator::Backend() {
    auto& v = V();
    // The fallback is stored, so later calls share one desktop backend.
    if (!v.backend) v.backend = std::make_shared<DesktopVibrationBackend>();
    return v.backend;
}

void Vibrator::SetBackend(std::shared_ptr<IVibrationBackend> backend) {
    V().backend = std::move(backend);
}

void Vibrator::BeforeSceneLoad() {
    SetVibrationProvider(std::make_shared<AndroidVibrationProvider>(Backend()));
}

void Vibrator::RegisterStartupHooks() {
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 100, "Vibrator",
                              [] { BeforeSceneLoad(); });
}

void Vibrator::Vibrate() {
    if (IVibrationProvider* provider = ProviderOrWarn()) provider->Vibrate();
}

void Vibrator::Haptic(HapticType hapticType, bool unsupportedDevices) {
    if (IVibrationProvider* provider = ProviderOrWarn()) provider->Haptic(hapticType, unsupportedDevices);
}

}  // namespace Vorlane
