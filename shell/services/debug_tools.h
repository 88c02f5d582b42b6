#pragma once
// Debugging aids: the game's options for the in-game debug console and the switch that keeps them,
// and the frame-rate overlay, out of release builds unless the setting TABLEWISE_DEBUG_TOOLS is "1".
#include <functional>
#include <string>
#include <vector>

namespace Tablewise {

class DebugTools {
public:
    static constexpr const char* Setting = "TABLEWISE_DEBUG_TOOLS";
    // True in debug builds; otherwise only with the setting "1".
    static bool Enabled();
    // Tests turn the tools on or off; an engine reset goes back to the build and the setting.
    static void SetEnabledForTests(bool enabled);
};

// One action of the console, listed under its category.
struct DebugOption {
    std::string category;
    std::string name;
    std::function<void()> action;
};

// The in-game debug console's list of options (it has no on-screen presentation here).
class DebugConsole {
public:
    static void AddOptions(std::vector<DebugOption> options);
    static const std::vector<DebugOption>& Options();
    // Runs the option of that category and name; false when there is none.
    static bool Invoke(const std::string& category, const std::string& name);
};

// The game's options: "Ads" (TryShowInter, TryShowRewarded, HideBanner, DestroyBanner, ShowBanner)
// and "GDPR" (ShowGDPRSettings).
class DebugOptions {
public:
    static std::vector<DebugOption> Make();
    // After the first scene: adds the options to the console while the tools are enabled.
    static void RegisterStartupHook();
};

}  // namespace Tablewise
