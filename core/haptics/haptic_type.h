#pragma once
#include <cstdint>
#include <string>

namespace Vorlane {

enum class HapticType : std::int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
};

// "Selection", ...; the number for a value outside the enumeration.
std::string ToString(HapticType type);

}  // namespace Vorlane
