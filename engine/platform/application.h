#pragma once
// Application values and its focus, pause and quit notices.
#include <string>

namespace Engine {

// What the program tells the engine about itself at start (the desktop program in app/ passes it
// in): the engine knows no game by name.
struct ApplicationDescription {
    std::string productName = "Game";
    std::string version = "0.0.0";
    std::string bundleId = "com.example.game";
    std::string buildNumber = "1";
    // The data folder: the value of the setting (environment variable) named `dataFolderSetting`
    // when it is set, else `dataFolderName` under $XDG_DATA_HOME, else under ~/.local/share.
    std::string dataFolderSetting;
    std::string dataFolderName = "game";
    // Settings that, when set, stand in for the bundle id and the build number.
    std::string bundleIdSetting;
    std::string buildNumberSetting;
};

class Application {
public:
    // Kept for the process (an engine reset leaves it); the data folder follows unless one was set.
    static void Describe(ApplicationDescription description);
    static const ApplicationDescription& Description();

    // From the description's data folder settings; created on use.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static const std::string& Version();
    static const std::string& ProductName();
    static const std::string& Platform();
    static bool IsFocused();
    static bool IsPaused();

    // Deliver the platform's notices to every running behaviour.
    static void NotifyFocus(bool hasFocus);
    static void NotifyPause(bool paused);
    static void NotifyQuit();
};

}  // namespace Engine
