#pragma once
// Locale-free reading of numbers from text: surrounding white space and a leading sign are allowed,
// anything else must be part of the number.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Qez::Components {

std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

}  // namespace Qez::Components
