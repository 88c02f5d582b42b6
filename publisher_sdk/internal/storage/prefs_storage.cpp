/*
 * Passes typed reads and writes on to the engine's player preferences. Each write or deletion is
 * followed by Save, so a change does not wait for a later flush, and a run of several writes saves
 * once for each. Reads go straight through and hand back the caller's fallback by way of the
 * engine.
 */
#include "publisher_sdk/internal/storage/prefs_storage.h"

#include <utility>

#include "engine/platform/player_prefs.h"

namespace Qez::Internal::Storage {

using Engine::PlayerPrefs;

void PrefsStorage::SetString(const std::string& key, std::string value) {
    PlayerPrefs::SetString(key, std::move(value));
    PlayerPrefs::Save();
}
void PrefsStorage::SetInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}
void PrefsStorage::SetFloat(const std::string& key, float value) {
    PlayerPrefs::SetFloat(key, value);
    PlayerPrefs::Save();
}
void PrefsStorage::Delete(const std::string& key) {
    // A deletion needs its own Save as well, or the removed key could still be there at the next
    // start.
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::Save();
}
std::string PrefsStorage::GetString(const std::string& key, const std::string& fallback) const {
    return PlayerPrefs::GetString(key, fallback);
}
std::shared_ptr<const std::string> PrefsStorage::GetSharedString(const std::string& key,
                                                                 const std::string& fallback) const {
    return PlayerPrefs::GetSharedString(key, fallback);
}
int PrefsStorage::GetInt(const std::string& key, int fallback) const {
    return PlayerPrefs::GetInt(key, fallback);
}
float PrefsStorage::GetFloat(const std::string& key, float fallback) const {
    return PlayerPrefs::GetFloat(key, fallback);
}
bool PrefsStorage::HasKey(const std::string& key) const {
    return PlayerPrefs::HasKey(key);
}

}  // namespace Qez::Internal::Storage
