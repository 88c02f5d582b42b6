#pragma once
// Player preferences: strings, integers and floats by key, kept in one JSON file in the data folder.
// Changes are written at the end of the frame they were made in (and on Save, pause and quit), always
// atomically. A save writes a journal of the values into the system at once, so it outlives a killed
// process; the file is rewritten from it, flushed and renamed over the old one behind the game, and a
// journal the process did not live to finish is finished when the file is next read.
#include <memory>
#include <string>

namespace Engine {

class PlayerPrefs {
public:
    static void SetString(const std::string& key, std::string value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    // The same string without a copy (values are never changed in place, only replaced).
    static std::shared_ptr<const std::string> GetSharedString(const std::string& key,
                                                              const std::string& fallback = "");
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes now when anything changed; false when the write failed (the values stay in memory).
    static bool Save();
    // Waits until the last save is on disk; false (logged, and the values written again at the next
    // save) when it could not be.
    static bool Flush();
    static bool IsDirty();
    // Forgets what is in memory and reads the file again (a new data folder, a simulated restart).
    static void Reload();
    static std::string FilePath();
};

}  // namespace Engine
