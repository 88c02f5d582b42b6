/*
 * Turns bytes into padded Base64 and back, with no state between calls. The encoder packs three
 * bytes into a 24-bit number and cuts it into four 6-bit alphabet indexes; the decoder runs that
 * backwards through Sextet. Decoding accepts just what the encoder would produce, so two different
 * texts cannot yield the same bytes.
 */
#include "publisher_sdk/crypto/base64.h"

namespace Qez::Crypto {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        std::uint32_t n = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < size) n |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size) n |= data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw Base64FormatError("Base64 text length is not a multiple of 4");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts in the final group alone; elsewhere '=' reaches Sextet, gives -1 and is
        // refused.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        int s[4];
        for (int k = 0; k < 4 - pad; ++k) {
            s[k] = Sextet(text[i + k]);
            if (s[k] < 0) throw Base64FormatError("Base64 text holds a character outside the alphabet");
        }
        for (int k = 4 - pad; k < 4; ++k) s[k] = 0;
        // Bits that no output byte takes must be zero: "TQ==" (19, 16) gives the byte 77, while
        // "TR==" (19, 17) is refused.
        if (pad == 2 && (s[1] & 0x0f) != 0) throw Base64FormatError("Base64 text is not canonical");
        if (pad == 1 && (s[2] & 0x03) != 0) throw Base64FormatError("Base64 text is not canonical");
        std::uint32_t n = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace Qez::Crypto
