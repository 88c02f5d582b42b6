/*
 * Keeps the program's description and data folder for the whole process and the focus and pause
 * flags in the engine context, and passes the platform's notices on to the world. The data folder
 * is worked out from the description on first use and then kept, so Describe has to run before
 * that for its folder settings to count. Pausing and quitting also write the preferences out.
 */
#include "engine/platform/application.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/player_prefs.h"

namespace Engine {

namespace {
struct AppState {
    bool focused = true;
    bool paused = false;
};
AppState& A() {
    return Context::Get<AppState>();
}
// The process's own, like its description: where its data lives does not change with a reset.
std::string& DataPath() {
    // Never freed, so the path stays usable while other statics are destroyed at exit.
    static auto* path = new std::string();
    return *path;
}
ApplicationDescription& Described() {
    static auto* d = new ApplicationDescription();
    return *d;
}
// A variable set to nothing counts as unset. The setting's value is the whole path, while the
// other two get the folder name added: HOME=/home/u and "game" give /home/u/.local/share/game.
// With none of them the result, "game-data", is relative to the working directory.
std::string DefaultDataPath() {
    const ApplicationDescription& d = Described();
    if (!d.dataFolderSetting.empty())
        if (const char* env = std::getenv(d.dataFolderSetting.c_str()); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + d.dataFolderName;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + d.dataFolderName;
    return d.dataFolderName + "-data";
}
}  // namespace

const std::string& Application::PersistentDataPath() {
    std::string& path = DataPath();
    // Empty means not chosen yet, so setting an empty path brings the default back on the next
    // call.
    if (path.empty()) {
        path = DefaultDataPath();
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) Log::Error("Could not create the data folder " + path + ": " + ec.message());
    }
    return path;
}

void Application::SetPersistentDataPath(std::string path) {
    DataPath() = std::move(path);
    std::error_code ec;
    if (!DataPath().empty()) std::filesystem::create_directories(DataPath(), ec);
    PlayerPrefs::Reload();
}

void Application::Describe(ApplicationDescription description) {
    Described() = std::move(description);
}
const ApplicationDescription& Application::Description() {
    return Described();
}

const std::string& Application::Version() {
    return Described().version;
}
const std::string& Application::ProductName() {
    return Described().productName;
}
const std::string& Application::Platform() {
    static const std::string v = "Desktop";
    return v;
}
bool Application::IsFocused() {
    return A().focused;
}
bool Application::IsPaused() {
    return A().paused;
}

// The flag changes before the broadcast, so a behaviour that asks IsFocused in its handler gets
// the new value.
void Application::NotifyFocus(bool hasFocus) {
    A().focused = hasFocus;
    detail::World::Get().BroadcastFocus(hasFocus);
}

void Application::NotifyPause(bool paused) {
    A().paused = paused;
    // Going to the background is when a phone may kill the process or lose power: what is unsaved
    // goes to disk, waited for within a bound the platform's background grace allows.
    if (paused) {
        PlayerPrefs::Save();
        PlayerPrefs::Flush(std::chrono::seconds(2));
    }
    detail::World::Get().BroadcastPause(paused);
}

// Behaviours are told first, so that preferences they set in answer are part of the save.
void Application::NotifyQuit() {
    detail::World::Get().BroadcastQuit();
    PlayerPrefs::Save();
    PlayerPrefs::Flush();
}

}  // namespace Engine
