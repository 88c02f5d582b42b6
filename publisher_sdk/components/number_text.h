#pragma once
// Locale-free numbers as text. Reading: surrounding white space and a leading sign are allowed,
// anything else must be part of the number. Writing: the invariant "general" format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qez::Components {

std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// The general format with at most `digits` significant digits: fixed notation while the decimal
// exponent is above -5 and below `digits`, else d.dddE+XX (two exponent digits at least); no
// trailing zeros, "." as the decimal point. NaN gives "NaN", infinities "Infinity" and "-Infinity",
// and negative zero "-0".
std::string FormatGeneral(double value, int digits);
// 7 significant digits.
inline std::string FormatGeneral(float value) {
    return FormatGeneral(static_cast<double>(value), 7);
}
// 15 significant digits.
inline std::string FormatGeneral(double value) {
    return FormatGeneral(value, 15);
}

}  // namespace Qez::Components
