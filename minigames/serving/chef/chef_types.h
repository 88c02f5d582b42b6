#pragma once
// What customers order and who orders it.
#include <cstdint>

namespace Tablewise::Chef {

enum class ProductType : std::int32_t { Pancake = 0, Coffee = 1, PancakeWithJam = 2 };

// Chef uses the first four figures; CustomerCheckout is the cashier's.
enum class CustomerType : std::int32_t {
    Customer1 = 0,
    Customer2 = 1,
    Customer3 = 2,
    Customer4 = 3,
    CustomerCheckout = 4
};

const char* ToString(ProductType type);

}  // namespace Tablewise::Chef
