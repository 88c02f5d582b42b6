/*
 * Keeps the customer count in memory, loads it on first use and saves it after a change if the
 * file may be written. The accessors reach the record through Data(), which runs Init when nothing
 * is loaded, so callers need no set order. Init also holds on to the game data, whose range
 * AddRandomCustomers draws from before passing the clamped sum to SetCountCustomers.
 */
#include "shell/save/player_controller.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <random>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/application.h"
#include "engine/runtime/engine_reset.h"
#include "shell/config/game_config.h"
#include "shell/save/save_manager.h"

namespace Tablewise {

Engine::Event<std::int32_t> PlayerController::CustomersChanged;

namespace {
struct PlayerState {
    std::optional<PlayerData> data;
    // False while the file at start could not be read: it is left alone for the run.
    bool writable = true;
    std::shared_ptr<const GameData> gameData;
};
// The hook calls State() itself, so it must not run inside this initializer. It resets the
// contents in place, which keeps the pointer valid.
PlayerState& State() {
    static auto* state = [] {
        Engine::AddResetHook([] {
            State() = PlayerState{};
            PlayerController::CustomersChanged.Clear();
        });
        return new PlayerState();
    }();
    return *state;
}

PlayerData& Data() {
    if (!State().data) PlayerController::Init();
    return *State().data;
}
}  // namespace

std::string PlayerController::Path() {
    return Engine::Application::PersistentDataPath() + "/PlayerData.byte";
}

bool PlayerController::IsWritable() {
    // Loads first, because before Init the flag still has its default of true whatever the file is
    // like.
    Data();
    return State().writable;
}

void PlayerController::Init() {
    auto& state = State();
    auto restored = SaveManager::Restore<PlayerData>(Path());
    state.data = restored.record;
    state.writable = restored.writable;
    auto gameData = GameConfig::Instance().GameData();
    // Without a configured customer range, 3 to 10 is used so that the draw has bounds.
    if (!gameData || !gameData->CustomerData) {
        auto fallback = std::make_shared<GameData>();
        fallback->CustomerData = CustomerData{3, 10};
        gameData = fallback;
    }
    state.gameData = std::move(gameData);
}

std::int32_t PlayerController::CountCustomers() {
    return Data().CountCustomers;
}

void PlayerController::SetCountCustomers(std::int32_t value) {
    PlayerData& data = Data();
    if (data.CountCustomers == value) return;
    data.CountCustomers = value;
    // data refers to the stored record, so if a listener sets the count again, the save below
    // still writes the newest value.
    CustomersChanged(value);
    if (State().writable) SaveManager::Save(Path(), data);
}

void PlayerController::AddRandomCustomers() {
    Data();
    const auto& range = State().gameData->CustomerData;
    if (!range) {
        Engine::Log::Warning("[PlayerController]  CustomerData is null");
        return;
    }
    // A remote range may come reversed; the draw needs min <= max.
    const std::int64_t low = std::min(range->MinValue, range->MaxValue);
    const std::int64_t high = std::max(range->MinValue, range->MaxValue);
    std::uniform_int_distribution<std::int64_t> draw(low, high);
    // Summed in 64 bits so it cannot wrap: 2147483640 plus 10 gives 2147483650, which the clamp
    // lowers to 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(CountCustomers()) + draw(Engine::Random::Generator());
    // A remote range below 0 must not take customers away past none.
    const std::int64_t saturated = std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max());
    SetCountCustomers(static_cast<std::int32_t>(saturated));
}

}  // namespace Tablewise
