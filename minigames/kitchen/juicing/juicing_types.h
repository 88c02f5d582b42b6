#pragma once
// The vegetables a juicing level can grind.
#include <cstdint>

namespace Tablewise::Juicing {

enum class JuiceItemType : std::int32_t {
    Carrot = 0,
    Cucumber = 1,
    CarrotYellow = 2,
    Beet = 3,
    Corn = 4,
    Celery = 5
};

// The type's name ("Carrot"); "Item <n>" for a number outside the list.
const char* ToString(JuiceItemType type);

}  // namespace Tablewise::Juicing
