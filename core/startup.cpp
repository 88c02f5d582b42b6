/*
 * Delegates to each package's own registration, so phases and orders are set there rather than
 * here.
 */
#include "core/startup.h"

#include "core/haptics/vibrator.h"
#include "core/main_thread/main_thread_helper.h"
#include "core/screen/screen_utility.h"

namespace Vorlane {

void RegisterCoreStartupHooks() {
    Vibrator::RegisterStartupHooks();
    MainThreadHelper::RegisterStartupHooks();
    ScreenUtility::RegisterStartupHooks();
}

}  // namespace Vorlane
