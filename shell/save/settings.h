#pragma once
// The player's settings and level progress, kept in "/SaveData.byte" in the persistent data folder.
// Each setter saves the whole file, and only when the value changes.
#include <cstdint>
#include <string>

#include "shell/save/save_records.h"

namespace Tablewise {

class Settings {
public:
    // Reads the file, or starts from the defaults: written at once when there is no file or a damaged
    // one (moved aside first); a file that could not be read is left alone and nothing is saved over
    // it for the rest of the run. Runs before the first scene; the accessors run it themselves when
    // nothing has yet. Binds the haptics front's switch to the vibration flag.
    static void Init();

    static bool IsVibrationOn();
    static void SetIsVibrationOn(bool value);
    static std::int32_t CurrentLevelNumber();
    static void SetCurrentLevelNumber(std::int32_t value);
    static std::int32_t LastMaxOptionNumber();
    static void SetLastMaxOptionNumber(std::int32_t value);

    // The level number's place in the level list: never negative, and inside the list whenever the list
    // is not empty (an empty list gives the level number itself).
    static std::int32_t CurrentLevelIndex();
    // The same for any level number.
    static std::int32_t LevelIndexOf(std::int32_t number);

    // Deletes every file and folder in the persistent data folder and every player preference. What is
    // loaded stays in memory, and the next save writes it back.
    static void Reset();

    static std::string Path();
    // False when the file at start could not be read: nothing is saved over it for the run.
    static bool IsWritable();

private:
    static SettingsData& Data();
    static void Store();
};

}  // namespace Tablewise
