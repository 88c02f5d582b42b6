#pragma once
// The game's modes; the level list stores these numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tablewise {

enum class GameModes : std::int32_t {
    Fridge = 0,
    IceCream = 1,
    PizzaDelivery = 2,
    Waiters = 3,
    Juicer = 4,
    SandwichCooking = 5,
    DonutStack = 6,
    KitchenShredder = 7,
    Origami = 8,
    SushiSlicing = 9,
    KitchenItems = 10,
    Cooking = 11,
    Cashier = 12,
    Chef = 13,
    ScrapThrowing = 14,
    Mochi = 15,
    TableServing = 16,
    BerrySorting = 17,
    MeatGrinder = 18,
    FruitPeel = 19,
    Sand = 20,
    Zestwick = 21,
    FindPair = 22,
    FindDifferences = 23,
    MelonBones = 24,
    Grapes = 25,
    PerfectArrangement = 26,
    SandRamming = 27,
    ItemPlace = 28,
    UnlockThePath = 29,
    GasStoveCleaning = 30,
    SushiTowers = 31,
    Choices = 32,
    Popcorn = 33,
    PyramidOfGlasses = 34,
    CakeSlicing = 35,
    ServingIceCream = 36,
};

inline constexpr std::int32_t kGameModeCount = 37;

// The mode's name; a number outside the list is written as the number.
std::string ToString(GameModes mode);

}  // namespace Tablewise
