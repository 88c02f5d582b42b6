#pragma once
// Application values and its focus, pause and quit notices.
#include <string>

namespace Engine {

class Application {
public:
    // TABLEWISE_DATA_DIR, else $XDG_DATA_HOME/tablewise, else ~/.local/share/tablewise; created on use.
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
    static void Reset();
};

}  // namespace Engine
