/*
 * Holds one settings record in memory and mirrors it to disk. Getters and setters go through
 * Data(), which runs Init on first use; a setter compares, changes the record and calls Store,
 * which skips the write when the file must be left alone. LevelIndexOf maps an ever-growing level
 * number onto the list of scenes, and Reset empties the data folder and the preferences.
 */
#include "shell/save/settings.h"

#include <filesystem>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/runtime/engine_reset.h"
#include "shell/config/scene_loader.h"
#include "shell/save/save_manager.h"
#include "shell/services/vibration_manager.h"

namespace Tablewise {

namespace {
// A reset puts back this empty state, so the next access reads the file again.
struct SettingsState {
    std::optional<SettingsData> data;
    // False while the file at start could not be read: it is left alone for the run.
    bool writable = true;
};
SettingsState& State() {
    static auto* state = [] {
        Engine::AddResetHook([] { State() = SettingsState{}; });
        return new SettingsState();
    }();
    return *state;
}
std::optional<SettingsData>& Loaded() {
    return State().data;
}
}  // namespace

std::string Settings::Path() {
    return Engine::Application::PersistentDataPath() + "/SaveData.byte";
}

void Settings::Init() {
    auto restored = SaveManager::Restore<SettingsData>(Path());
    State().data = restored.record;
    State().writable = restored.writable;
    // Switching vibration off silences every haptic at once.
    VibrationManager::Init([] { return Settings::IsVibrationOn(); });
}

SettingsData& Settings::Data() {
    if (!Loaded()) Init();
    return *Loaded();
}

bool Settings::IsWritable() {
    Data();
    return State().writable;
}

// Expects a loaded record, as it dereferences without checking; the setters ensure this by calling
// Data() first.
void Settings::Store() {
    if (!State().writable) return;
    SaveManager::Save(Path(), *Loaded());
}

bool Settings::IsVibrationOn() {
    return Data().IsVibrationOn;
}

void Settings::SetIsVibrationOn(bool value) {
    // Data() loads the file before the comparison, so the new value is measured against the saved
    // one, not the default.
    if (Data().IsVibrationOn == value) return;
    Data().IsVibrationOn = value;
    Store();
}

std::int32_t Settings::CurrentLevelNumber() {
    return Data().CurrentLevelNumber;
}

void Settings::SetCurrentLevelNumber(std::int32_t value) {
    if (Data().CurrentLevelNumber == value) return;
    Data().CurrentLevelNumber = value;
    Store();
}

std::int32_t Settings::LastMaxOptionNumber() {
    return Data().LastMaxOptionNumber;
}

void Settings::SetLastMaxOptionNumber(std::int32_t value) {
    if (Data().LastMaxOptionNumber == value) return;
    Data().LastMaxOptionNumber = value;
    Store();
}

std::int32_t Settings::CurrentLevelIndex() {
    return LevelIndexOf(CurrentLevelNumber());
}

std::int32_t Settings::LevelIndexOf(std::int32_t number) {
    const std::int32_t count = SceneLoader::Count();
    // A damaged or edited file may hold a negative level; it must still land inside the list.
    if (count <= 0) return number < 0 ? 0 : number;
    // The remainder takes the sign of the number. With 5 levels, 12 gives 2, while -7 gives -2 and
    // is shifted to 3.
    std::int32_t index = number % count;
    return index < 0 ? index + count : index;
}

void Settings::Reset() {
    namespace fs = std::filesystem;
    Engine::PlayerPrefs::Flush();  // a save still being written would bring the old file back
    const fs::path dir = Engine::Application::PersistentDataPath();
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        // First pass: files and links go, folders stay so the walk can continue. A link to a
        // folder also reports as a directory, hence the separate link test.
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code kind;
            if (!it->is_directory(kind) || it->is_symlink(kind)) fs::remove(it->path(), kind);
        }
        // Second pass: removes the emptied folders and whatever is left. Errors on single entries
        // go to inner, so they do not overwrite ec.
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::error_code inner;
            fs::remove_all(entry.path(), inner);
        }
        if (ec) Engine::Log::Warning("[Settings] Could not clear " + dir.string() + ": " + ec.message());
    }
    Engine::PlayerPrefs::DeleteAll();
}

}  // namespace Tablewise
