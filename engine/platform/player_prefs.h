#pragma once
// Player preferences: strings, integers and floats by key, kept in one JSON file in the data folder.
// Changes are written at the end of the frame they were made in (and on Save, pause and quit), always
// atomically. A save writes a journal of the values into the system at once, so it outlives a killed
// process; the file is rewritten from it, flushed and renamed over the old one behind the game, and a
// journal the process did not live to finish is finished when the file is next read. Files that are
// there but cannot be read are left as they are, and nothing is saved over them for the run.
#include <chrono>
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
    // When anything changed, writes the journal of every value into the system (it outlives a killed
    // process, not yet a power cut) and hands the values to the writer thread; never waits for a disk
    // flush. False when the journal could not be written (logged; the last journal stays and the
    // values stay in memory) or nothing may be written in this run.
    static bool Save();
    // Waits until the values of the last save are on disk; false when they are not: the last save
    // failed, or the file could not be rewritten (logged once; written again at the next save).
    static bool Flush();
    // The same, waiting no longer than `within` (false, logged, when that passes; the write goes on).
    static bool Flush(std::chrono::milliseconds within);
    static bool IsDirty();
    // Forgets what is in memory and reads the file again (a new data folder, a simulated restart).
    static void Reload();
    static std::string FilePath();
};

}  // namespace Engine
