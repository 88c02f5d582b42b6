#pragma once
// The templates of the game's popups and message boxes, built in code, and their rows in the
// framework's popup and message-box path tables.
#include <string>

namespace Tablewise {

struct GameViewPaths {
    static constexpr const char* VictoryPopup = "UI/Popup/VictoryPopup";
    static constexpr const char* UpgradePopup = "UI/Popup/UpgradePopup";
    static constexpr const char* SettingsPopup = "UI/Popup/SettingsPopup";
    static constexpr const char* DefeatPopup = "UI/Popup/DefeatPopup";
    static constexpr const char* DebugPopup = "UI/Popup/DebugPopup";
    static constexpr const char* RateUsMessageBox = "UI/MessageBox/RateUsMessageBox";
    static constexpr const char* InternetCheckMessageBox = "UI/MessageBox/InternetCheckMessageBox";
    static constexpr const char* InfoMessageBox = "UI/MessageBox/InfoMessageBox";
};

// The social page the settings popup opens.
inline constexpr const char* kSocialPageUrl = "https://tablewise.example/social";
// Seconds of real time before the upgrade popup's close button shows.
inline constexpr float kUpgradeCloseButtonDelay = 2.0f;
// Clip lengths of the victory skeleton.
inline constexpr float kVictoryInitSeconds = 0.5f;
inline constexpr float kVictoryActionSeconds = 1.6f;

// Registers the templates and fills both tables anew, rows in this order: victory, upgrade, settings,
// defeat, debug; rate-us, connection, info. The debug popup only where DebugPopup::IsAvailable().
void RegisterGameViewTemplates();

}  // namespace Tablewise
