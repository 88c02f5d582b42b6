/*
 * Converts text to numbers and numbers to text, without depending on the process locale. Parsing
 * trims the ends and accepts a value only when the whole remaining text was consumed. Formatting
 * rounds to a number of significant digits, then lays those digits out in plain or exponent
 * notation.
 */
#include "publisher_sdk/components/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Qez::Components {

namespace {
std::string_view Trim(std::string_view text) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}
}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    // from_chars does not accept a leading plus, so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first unusable character, so "12abc" fails on the end check; 2147483648
    // fails on the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Unlike the integer form this also accepts "inf" and "nan", so a result may not be finite.
std::optional<double> ParseDouble(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace Qez::Components

namespace Qez::Components {

std::string FormatGeneral(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    // Round to the digits first; the exponent of the rounded value decides the notation.
    // The same text as printf's "%.*e", without its locale and stream machinery.
    char buffer[64];
    // Precision counts the digits after the point, hence one less. Rounding can raise the
    // exponent: 99999.6 at 5 digits becomes 1.0000e+05, which is then written "1E+05".
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    std::string text(buffer, written.ptr);
    auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    int exponent = std::atoi(text.c_str() + e + 1);
    bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    // The significant digits without point or trailing zeros; one digit always stays.
    std::string figures;
    for (char c : mantissa)
        if (c != '.') figures += c;
    while (figures.size() > 1 && figures.back() == '0') figures.pop_back();

    std::string out = negative ? "-" : "";
    // With 6 digits, 0.00012 (exponent -4) stays plain and 0.000012 becomes "1.2E-05".
    if (exponent > -5 && exponent < digits) {
        if (exponent < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + figures;
        } else if (static_cast<int>(figures.size()) <= exponent + 1) {
            // 1500 has figures "15" and exponent 3, so two zeros are put back.
            out += figures + std::string(static_cast<std::size_t>(exponent + 1) - figures.size(), '0');
        } else {
            out += figures.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                   figures.substr(static_cast<std::size_t>(exponent + 1));
        }
        return out;
    }
    out += figures.substr(0, 1);
    if (figures.size() > 1) out += "." + figures.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits.
    if (magnitude < 10) out += "0";
    out += std::to_string(magnitude);
    return out;
}

}  // namespace Qez::Components
