#pragma once
// The player's customer count, the only score, kept in "/PlayerData.byte" in the persistent data folder.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "shell/config/game_data.h"

namespace Tablewise {

class PlayerController {
public:
    // Raised with the new count whenever it changes.
    static Engine::Event<std::int32_t> CustomersChanged;

    // Reads the file, or starts from no customers the way Settings::Init starts from its defaults, and
    // keeps the game data in force now for the rest of the run. The accessors run it themselves when
    // nothing has yet.
    static void Init();

    static std::int32_t CountCustomers();
    // Nothing happens when the count does not change; otherwise it is stored, announced and saved.
    static void SetCountCustomers(std::int32_t value);

    // Adds a uniform draw from the kept customer range, both bounds inclusive.
    static void AddRandomCustomers();

    static std::string Path();
    // False when the file at start could not be read: nothing is saved over it for the run.
    static bool IsWritable();
};

}  // namespace Tablewise
