#pragma once
// The one front of haptic feedback, over a replaceable provider.
#include <memory>

#include "core/haptics/haptic_type.h"
#include "core/haptics/vibration_backend.h"
#include "core/haptics/vibration_provider.h"

namespace Vorlane {

class Vibrator {
public:
    // None until the start-up hook has run.
    static IVibrationProvider* VibrationProvider();
    static void SetVibrationProvider(std::shared_ptr<IVibrationProvider> provider);

    // The vibrator the start-up hook's provider drives: the desktop one unless set.
    static std::shared_ptr<IVibrationBackend> Backend();
    static void SetBackend(std::shared_ptr<IVibrationBackend> backend);

    // Start-up hook before the first scene loads: installs the phone's provider over Backend().
    static void BeforeSceneLoad();
    static void RegisterStartupHooks();

    // Without a provider these do nothing (a warning is logged once).
    static void Vibrate();
    static void Haptic(HapticType hapticType, bool unsupportedDevices = false);
};

}  // namespace Vorlane
