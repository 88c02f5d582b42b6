#pragma once
// What customers order and who orders it.
#include <cstdint>

#include "minigames/common/customers.h"

namespace Tablewise::Chef {

enum class ProductType : std::int32_t { Pancake = 0, Coffee = 1, PancakeWithJam = 2 };

// Chef uses the first four figures.
using CustomerType = Minigames::CustomerType;

const char* ToString(ProductType type);

}  // namespace Tablewise::Chef
