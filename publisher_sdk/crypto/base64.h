#pragma once
// Standard Base64 with padding, strict: a text that is not the canonical encoding of some bytes
// (wrong length, a character outside the alphabet, misplaced padding, non-zero spare bits, white
// space) is refused, never decoded leniently.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Qez::Crypto {

class Base64FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Base64Encode(const std::uint8_t* data, std::size_t size);
inline std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}
// Throws Base64FormatError.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace Qez::Crypto
