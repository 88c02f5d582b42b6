/*
 * Turns a mode number into its name through a table indexed by that number.
 */
#include "shell/modes/game_modes.h"

#include <array>

namespace Tablewise {

namespace {
// The order must follow the enum's values, since nothing else ties them. A missing entry still
// compiles and leaves an empty name at the end; one too many does not compile.
constexpr std::array<std::string_view, kGameModeCount> kNames = {
    "Fridge",
    "IceCream",
    "PizzaDelivery",
    "Waiters",
    "Juicer",
    "SandwichCooking",
    "DonutStack",
    "KitchenShredder",
    "Origami",
    "SushiSlicing",
    "KitchenItems",
    "Cooking",
    "Cashier",
    "Chef",
    "ScrapThrowing",
    "Mochi",
    "TableServing",
    "BerrySorting",
    "MeatGrinder",
    "FruitPeel",
    "Sand",
    "Zestwick",
    "FindPair",
    "FindDifferences",
    "MelonBones",
    "Grapes",
    "PerfectArrangement",
    "SandRamming",
    "ItemPlace",
    "UnlockThePath",
    "GasStoveCleaning",
    "SushiTowers",
    "Choices",
    "Popcorn",
    "PyramidOfGlasses",
    "CakeSlicing",
    "ServingIceCream",
};
}  // namespace

std::string ToString(GameModes mode) {
    auto value = static_cast<std::int32_t>(mode);
    // 13 gives "Chef"; 37 and -1 fall through and give "37" and "-1".
    if (value >= 0 && value < kGameModeCount) return std::string(kNames[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

}  // namespace Tablewise
